#pragma once

#include <QString>

// Facts about the user's session that the program reads once in a while.
class SystemInfo
{
public:
    virtual ~SystemInfo() = default;
    // The per-user folder for application data; empty when the system has none.
    virtual QString appDataPath() const = 0;
    // The user's locale name as the system spells it ("es_MX.UTF-8", "ca_ES@valencia", "C", ...);
    // empty when it cannot be read.
    virtual QString localeName() const = 0;
};

class QtSystemInfo : public SystemInfo
{
public:
    QString appDataPath() const override;
    QString localeName() const override;
};

class FakeSystemInfo : public SystemInfo
{
public:
    QString appDataPath() const override { return dataPath; }
    QString localeName() const override { return locale; }
    QString dataPath;
    QString locale = QStringLiteral("en_US.UTF-8");
};
