// librsvg's headers come first: GLib's use names that Qt's keywords take over.
#ifdef TALLIVERO_HAVE_EMF2SVG
#include <librsvg/rsvg.h>
#endif

#include "images/svg_picture.h"

#include <memory>

#ifdef TALLIVERO_HAVE_EMF2SVG

namespace
{

struct ObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

} // namespace

QImage drawSvgPicture(const QByteArray& document, QSize size)
{
    if (size.isEmpty() || document.isEmpty())
        return {};
    GError* error = nullptr;
    // The XML parser's limits are lifted: a photo in a metafile becomes one attribute of
    // several megabytes, past them. The document is the decoder's, written from records that
    // were checked first: flat (no nesting beyond a group), without a document type, of a size
    // bounded by the file's. Without a base file every reference outside it is refused.
    std::unique_ptr<GInputStream, ObjectUnref> stream(g_memory_input_stream_new_from_data(
        document.constData(), gssize(document.size()), nullptr));
    std::unique_ptr<RsvgHandle, ObjectUnref> handle(rsvg_handle_new_from_stream_sync(
        stream.get(), nullptr, RSVG_HANDLE_FLAG_UNLIMITED, nullptr, &error));
    if (error)
        g_error_free(error);
    if (!handle)
        return {};
    rsvg_handle_set_dpi(handle.get(), 96);
    double width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || !(width > 0)
        || !(height > 0))
        return {};

    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    picture.fill(Qt::white);
    // Cairo's RGB24 is QImage's RGB32: 32-bit 0xffRRGGBB words, rows of 4 × width bytes.
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_image_surface_create_for_data(picture.bits(), CAIRO_FORMAT_RGB24, size.width(),
            size.height(), int(picture.bytesPerLine())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    std::unique_ptr<cairo_t, ContextDestroy> context(cairo_create(surface.get()));
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    cairo_scale(context.get(), size.width() / width, size.height() / height);
    const RsvgRectangle viewport { 0, 0, width, height };
    const bool drawn = rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error);
    if (error)
        g_error_free(error);
    context.reset();
    cairo_surface_flush(surface.get());
    surface.reset();
    if (!drawn)
        return {};
    return picture;
}

#else

QImage drawSvgPicture(const QByteArray&, QSize)
{
    return {};
}

#endif
