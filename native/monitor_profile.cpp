#include "native/monitor_profile.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace quovex::native {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::string property_name(int64_t monitor) {
    return monitor > 0 ? "_ICC_PROFILE_" + std::to_string(monitor) : "_ICC_PROFILE";
}

// The property on the root window of `screen`, when it is 8-bit CARDINAL data within the cap.
std::vector<uint8_t> read_profile(xcb_connection_t* c, int screen, int64_t monitor) {
    std::vector<uint8_t> out;
    if (!c || xcb_connection_has_error(c) || monitor < 0) return out;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem <= 0 || !it.data) return out;
    xcb_window_t root = it.data->root;
    std::string name = property_name(monitor);
    // Only an atom that exists already: asking must not create one on the server.
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return out;
    // The length is asked for in 32-bit units; one more than the cap tells a larger property.
    auto units = static_cast<uint32_t>(kMaxMonitorProfileBytes / 4 + 1);
    Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, units), nullptr),
        &std::free);
    if (!property || property->type != XCB_ATOM_CARDINAL || property->format != 8 ||
        property->bytes_after != 0)
        return out;
    int length = xcb_get_property_value_length(property.get());
    if (length <= 0 || length > kMaxMonitorProfileBytes) return out;
    const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(property.get()));
    out.assign(bytes, bytes + length);
    return out;
}

}  // namespace

std::vector<uint8_t> monitor_icc_profile(int64_t monitor) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != "xcb") return {};
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    // Qt's connection opens its default screen, which is the first one on today's servers.
    return x11 ? read_profile(x11->connection(), 0, monitor) : std::vector<uint8_t>{};
}

std::vector<uint8_t> monitor_icc_profile_on(const std::string& display, int64_t monitor) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
    std::vector<uint8_t> out = read_profile(c, screen, monitor);
    if (c) xcb_disconnect(c);
    return out;
}

}  // namespace quovex::native
