#pragma once

#include <QString>
#include <QStringList>

// Opens a document or a web address with the program the desktop associates with it.
class ShellOpen
{
public:
    virtual ~ShellOpen() = default;
    // target is a web address (http, https, mailto) or a path, made absolute before opening.
    // Returns false when the desktop could not open it.
    virtual bool open(const QString& target) = 0;
};

class QtShellOpen : public ShellOpen
{
public:
    bool open(const QString& target) override;
};

class FakeShellOpen : public ShellOpen
{
public:
    bool open(const QString& target) override
    {
        opened << target;
        return result;
    }
    QStringList opened;
    bool result = true;
};
