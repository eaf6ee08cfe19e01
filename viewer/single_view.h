#pragma once
// The single image's view: the zoom the user chose, where the picture goes for the mouse and
// the keys, and where it was last drawn. The window feeds it the view's size and the mouse;
// it knows nothing of windows.

#include <cstdint>

#include "framework/geometry.h"

namespace quovex {

class Single_view {
public:
    // What a placement depends on besides the picture, all in device pixels.
    struct Surroundings {
        double view_w = 0, view_h = 0;
        point mouse;                // relative to the view
        bool mouse_inside = false;  // inside the view less its border, where zoom and pan act
        bool ctrl = false;          // CONTROL fits the picture with a thin edge
        double edge = 0;            // the border's width
        double thin = 0;            // the CONTROL fit's edge
    };

    // Where an image_w × image_h picture goes; remembers whether it was fitted.
    rect place(int64_t image_w, int64_t image_h, const Surroundings& s);

    double scale() const { return scale_; }
    // Each step is a tenth larger or smaller; the reset goes back to 1:1.
    void zoom_in() { scale_ *= 1.1; }
    void zoom_out() { scale_ /= 1.1; }
    void reset_zoom() { scale_ = 1.0; }

    // False while the picture is zoomed or panned, so a mouse leaving the view repaints it.
    bool fitted() const { return fitted_; }
    // Where the picture was last drawn (pixels); a cut is measured against it.
    const rect& image_rect() const { return image_rect_; }
    void drawn_at(const rect& r) { image_rect_ = r; }

private:
    double scale_ = 1.0;
    rect image_rect_;
    bool fitted_ = false;
};

}  // namespace quovex
