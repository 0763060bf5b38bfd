#pragma once

#include "uMessages.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// The program's exceptions. Every event handler catches them at one place: EAbort silently, any
// other one by showing its message.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &Message) : FMessage(Message), FWhat(Message.toUtf8()) { }
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
};

// The silent abort: the reason has already been written to the log.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) { }
};

class EListError : public Exception
{
    using Exception::Exception;
};

class EFOpenError : public Exception
{
    using Exception::Exception;
};

class EFCreateError : public Exception
{
    using Exception::Exception;
};

[[noreturn]] inline void Abort()
{
    throw EAbort();
}

// What every host shows for the exception being handled: its message, or nothing for EAbort.
inline std::optional<QString> CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const EAbort &) {
        return std::nullopt;
    } catch (const Exception &E) {
        return E.Message();
    } catch (const std::bad_alloc &) {
        return SErrorNoMemory;
    } catch (const std::exception &E) {
        return QString::fromLocal8Bit(E.what());
    }
}
