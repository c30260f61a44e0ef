#pragma once

#include <QString>

// The program's own exception. It deliberately does not derive from std::exception, so handlers
// can catch standard exceptions first, then Exception, then anything else.
class Exception
{
public:
    explicit Exception(QString message = {})
        : m_message(std::move(message))
    {
    }
    virtual ~Exception() = default;

    const QString& message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    virtual QString className() const { return QStringLiteral("Exception"); }

private:
    QString m_message;
};

// A printer that cannot be selected, read or configured.
class PrinterError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EPrinter"); }
};

// The print service did not answer a question about its printers in time (see
// PrinterBackend::answerTimeout()); nothing is known of the printer asked about.
class PrintServiceUnanswered : public PrinterError
{
public:
    using PrinterError::PrinterError;
};

// A file that cannot be opened or created.
class FileOpenError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EFOpenError"); }
};

// An index outside a list.
class ListIndexError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EListError"); }
};
