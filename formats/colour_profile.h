#pragma once
// Photos tagged with a colour profile of their own (Adobe RGB from cameras, Display P3 from
// phones) converted to sRGB through Little CMS. A file without a profile is taken as sRGB and
// costs nothing; so does one whose profile is sRGB already. A build without Little CMS shows
// every file's numbers as they are.
//
// When the desktop gives the monitor's profile, what is shown is converted on to it (the
// display profile). Only pictures decoded for showing are: the pixels a program writes out
// (saved files, the clipboard, print, the thumbnail cache) stay sRGB, so that no file ever
// holds one monitor's colours. A saved file that keeps its source's profile gets its pixels
// converted back to that profile (profile_for_srgb).

#include <cstdint>
#include <span>

#include "framework/bitmap.h"

namespace quovex {

// Whether this build converts at all.
bool colour_profiles_available();

// Converts 8-bit B, G, R, A pixels in place from the RGB profile `icc` to sRGB; alpha is
// kept. Nothing happens for an empty profile, one that does not parse, one for another
// colour space (grey, CMYK: those pixels were made RGB without it) or an sRGB one. The
// transform of each profile is made once and kept (a few of them), for any thread.
void convert_to_srgb(Pixel_buffer& pixels, std::span<const uint8_t> icc);

// Pixels decoded from a file with the profile `icc` are sRGB; written with that profile again,
// they must be its numbers again: what they need is what convert_to_srgb did the other way.
// KEEP where it left the numbers as they were (an sRGB profile, one Little CMS makes no
// transform of, every profile in a build without it); CONVERT where it converted; LEAVE_OUT
// where the profile does not describe RGB pixels (grey, CMYK, not a profile, too large): it
// must not go with them.
enum class Profile_for_srgb { KEEP, CONVERT, LEAVE_OUT };
Profile_for_srgb profile_for_srgb(std::span<const uint8_t> icc);
// Converts sRGB pixels to the profile in place (the CONVERT case); alpha is kept.
void convert_srgb_to_profile(uint8_t* bgra, int64_t count, std::span<const uint8_t> icc);

// The chromaticities (x, y) of an RGB space's white point and primaries.
struct Chromaticities {
    double white[2], red[2], green[2], blue[2];
};

// Converts pixels whose samples were encoded with the power `encoding_gamma` of linear light
// (PNG's gAMA: 1/2.2 for the common case) in the space of `primaries` (sRGB's when null) to
// sRGB, through the profile that says so. Nothing happens for a gamma outside (0, 10] or
// primaries that make no space.
void convert_gamma_to_srgb(Pixel_buffer& pixels, double encoding_gamma,
                           const Chromaticities* primaries);

// The monitor's profile for the whole process, set at start-up (and again when the window
// moves to another monitor); empty clears it. It is taken only when it parses as an RGB
// profile that can be converted to and is not sRGB already: true then. Any thread may read it
// while it is set.
bool set_display_profile(std::span<const uint8_t> icc);
// Whether pictures for showing are converted to a display profile.
bool display_profile_active();

// Converts `count` sRGB pixels of 8-bit B, G, R, A (alpha kept) to the display profile in
// place; nothing without one.
void convert_srgb_to_display(uint8_t* bgra, int64_t count);
void convert_srgb_to_display(Pixel_buffer& pixels);

// A decode for showing. While one is alive on a thread, the conversions of embedded profiles
// on that thread (convert_to_srgb, convert_gamma_to_srgb) go straight to the display profile,
// so that a tagged photo is transformed once rather than to sRGB and on. finish() converts
// what no embedded profile covered. Without a display profile it changes nothing.
class Display_decode {
public:
    Display_decode();
    ~Display_decode();
    Display_decode(const Display_decode&) = delete;
    Display_decode& operator=(const Display_decode&) = delete;

    // Brings pixels decoded under this scope into the display's colours (those an embedded
    // profile converted are already). True when they are the display's now, false when there
    // is no display profile and they stay sRGB.
    bool finish(uint8_t* bgra, int64_t count);
    bool finish(Pixel_buffer& pixels);
    // An embedded profile went straight to the display under this scope.
    bool converted_directly() const { return direct_; }

    // The scope of this thread, or null; for the converters.
    static Display_decode* current();
    void note_direct() { direct_ = true; }

private:
    Display_decode* outer_ = nullptr;
    bool active_ = false;  // a display profile was set when the scope began
    bool direct_ = false;
};

}  // namespace quovex
