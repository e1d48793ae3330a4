#pragma once

// Pictures whose memory is made ready on a worker thread. The first writing of a picture's fresh
// memory costs a page fault for every page of it, which on a virtual machine may take longer than
// the drawing itself: a chart that needs a new picture while it draws in steps takes one made
// ready here, and while none is ready goes on in the next step, so no turn of the window's thread
// pays for the faults.
//
// A request is made by the first Take that finds nothing ready for its owner, size and format;
// the picture is made, written once and kept for that owner until it takes it. Take, Forget and
// the worker may run on any thread.

#include <QImage>
#include <QSize>

#include <atomic>
#include <memory>

class CPreparedImages
{
public:
    // The picture of this size and format made ready for pOwner, or a null picture when none is
    // ready yet (one is asked for then). Its content is undefined.
    static QImage Take(const void* pOwner, QSize size, QImage::Format eFormat);
    // Reads a byte of every page of a picture made elsewhere (a window's own) on the worker and
    // writes nothing, so the thread that first paints it pays no page faults; the flag is set
    // when that is done. The worker holds a copy of the picture until then: a picture painted on
    // before is copied first.
    static std::shared_ptr<const std::atomic<bool>> Touch(const QImage& image);
    // Drops what was asked for or made ready for pOwner (an owner that goes away).
    static void Forget(const void* pOwner);
};
