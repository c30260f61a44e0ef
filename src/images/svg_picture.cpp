// librsvg's headers come first: GLib's use names that Qt's keywords take over.
#ifdef TALLIVERO_HAVE_EMF2SVG
#include <librsvg/rsvg.h>
#endif

#include "images/svg_picture.h"

#include <memory>

#ifdef TALLIVERO_HAVE_EMF2SVG

namespace
{

struct HandleUnref {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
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
    // Without a base file every reference outside the document is refused.
    std::unique_ptr<RsvgHandle, HandleUnref> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(document.constData()), gsize(document.size()), &error));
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
