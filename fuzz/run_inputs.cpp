// Runs the fuzz target's body once on each file named on the command line or found in the
// folders named there: the regression inputs of bugs the fuzzer found, as a test.

#include <QDirIterator>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size);

int main(int argc, char *argv[])
{
    int Inputs = 0;
    for (int I = 1; I < argc; ++I) {
        QDirIterator It(QString::fromLocal8Bit(argv[I]), QDir::Files);
        while (It.hasNext()) {
            QFile File(It.next());
            if (!File.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray Bytes = File.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(Bytes.constData()),
                                   size_t(Bytes.size()));
            ++Inputs;
        }
    }
    std::printf("%d inputs ran\n", Inputs);
    return Inputs > 0 ? 0 : 1;
}
