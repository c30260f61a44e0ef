#pragma once

#include "platform/fake_printer_backend.h"
#include "platform/file_dialogs.h"
#include "platform/font_color_dialogs.h"
#include "platform/message_service.h"
#include "platform/screen_metrics.h"
#include "platform/shell_open.h"
#include "platform/system_info.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

// Installs the test doubles of every platform service and keeps pointers to them. The services
// belong to the platform registry; a new TestPlatform replaces them all.
struct TestPlatform {
    TestPlatform(int screenPx = 1920, int screenMm = 508);

    FakeMessageService* messages = nullptr;
    FakeFileDialogs* dialogs = nullptr;
    FakeShellOpen* shell = nullptr;
    FakeSystemInfo* system = nullptr;
    FixedScreenMetrics* screen = nullptr;
    // One printer, "Tallivero Test Printer" (FakePrinterBackend::officePrinter), the default;
    // its jobs go to printed.pdf in dataDir.
    FakePrinterBackend* printers = nullptr;
    FakeFontColorDialogs* fontColorDialogs = nullptr;
    QTemporaryDir dataDir; // the application-data folder the fake system reports
};

// Whether any pixel of picture has exactly colour.
bool hasColour(const QImage& picture, const QColor& colour);

// True while a process of this id runs (not ended, not a zombie).
bool processRuns(qint64 pid);
