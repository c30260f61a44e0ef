#pragma once

#include <QImage>
#include <QStringList>

#include <functional>
#include <optional>

// Runs render (a metafile's drawing, which can take seconds) on a worker thread while this
// thread keeps the window's events going; after 500 ms the load host's progress panel shows, and
// its Cancel (work()'s stop request) stops the waiting: the picture helper's decoding is then
// ended (cancelPictureDecoding), whatever the worker is left doing is abandoned (its picture is
// dropped) and the answer is none. The work runs as kind
// Converting (app/work_state.h), so that commands which would replace the picture wait.
// notices receives what render told, in this thread. An exception of render is thrown here,
// but for PictureDecodingCancelled (a cancelled helper's decoding), which gives none.
// When other such work runs already, or there is no application with events, render runs here
// and now. User-interface thread only.
std::optional<QImage> drawWhileWaiting(
    const std::function<QImage(QStringList* notices)>& render, QStringList& notices);
