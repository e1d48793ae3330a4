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

class CPreparedImages
{
public:
    // The picture of this size and format made ready for pOwner, or a null picture when none is
    // ready yet (one is asked for then). Its content is undefined.
    static QImage Take(const void* pOwner, QSize size, QImage::Format eFormat);
    // Drops what was asked for or made ready for pOwner (an owner that goes away).
    static void Forget(const void* pOwner);
};
