#pragma once

#include <QString>

// Outcome of saving a project, as the save commands hand it to the main window.
//
// Saved: the file holds the project; the window marks the project as not modified.
// Cancelled: the user dismissed the save dialog; nothing was written and nothing changes.
// Failed: nothing was written and the file on disk, if any, is still the previous one, whole. The
//   window shows `error` (after its own lead text) and keeps the project modified.
//
// The save operations of the main window answer with dialog codes: answerCode() gives 6 (saved)
// or 2 (cancelled or failed, which stops a close, New or Open that asked for the save).
struct SaveResult {
    enum Status { Saved, Cancelled, Failed };

    Status status = Saved;
    // Failed only: names the file and the system's reason, in English.
    QString error;

    static SaveResult saved() { return { Saved, {} }; }
    static SaveResult cancelled() { return { Cancelled, {} }; }
    static SaveResult failed(const QString& reason) { return { Failed, reason }; }

    bool isSaved() const { return status == Saved; }
    int answerCode() const { return status == Saved ? 6 : 2; }
};
