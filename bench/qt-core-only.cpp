// The reference for a small conversion: a program that only starts Qt Core and ends.

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    return 0;
}
