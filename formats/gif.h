#pragma once
// Animated GIF: the file parsed into frames with their positions, delays, disposal methods and
// transparency; frames decoded when first shown and composed onto a canvas of the logical
// screen's size, the way a player steps through them.

#include <cstdint>
#include <span>
#include <vector>

#include "framework/bitmap.h"
#include "runtime/dyn_array.h"
#include "runtime/enum_names.h"
#include "runtime/object.h"
#include "runtime/str.h"

namespace quovex {

QUOVEX_ENUM(gif_code, GIF_BOTH, GIF_NATIVE, GIF_ZANT)
// The GIF disposal methods 0 to 3.
QUOVEX_ENUM(disposal, UNDEFINED, LEAVE, RESTORE_BACK, RESTORE_PREV)
QUOVEX_ENUM(extension_type, UNKNOWN, GRAPHIC, PLAIN_TEXT, APPLICATION, COMMENT)

// Which decoder load() uses, for the whole process: GIF_NATIVE the platform's reader (first
// frame only), GIF_ZANT our own, GIF_BOTH the platform's with ours when it fails. The program
// sets GIF_ZANT at start-up, which is also the value until something sets another.
gif_code current_gif_code();
void set_gif_code(gif_code code);

struct St_color_item {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const St_color_item&, const St_color_item&) = default;
};

struct St_screen_descriptor {
    int64_t screen_width = 0;  // 16-bit in the file
    int64_t screen_height = 0;
    int64_t flags = 0;
    int64_t background_index = 0;
    int64_t aspect = 0;
};

struct St_extension {
    extension_type type = extension_type::UNKNOWN;
    DynAStr data;    // the data sub-blocks, without their length bytes
    DynAInt values;  // per sub-block, its bytes 1 and 2 as a 16-bit little-endian number
    int64_t block_size = 0;
    // Graphic control.
    int64_t packed = 0;
    int64_t delay = 0;  // hundredths of a second
    int64_t transparent_index = 0;
    int64_t terminator = 0;
    // Plain-text grid.
    int64_t left = 0, top = 0, width = 0, height = 0;
    int64_t cell_width = 0, cell_height = 0;
    int64_t foreground_index = 0, background_index = 0;
    // Application.
    Str identifier;  // 8 bytes
    Str auth_code;   // 3 bytes
};

struct St_extensions {
    DynA<St_extension> list;
};

struct St_gif_frame {
    Ref<C_Bitmap> bitmap;  // frame size, empty until decoded
    double left = 0, top = 0;
    St_extensions extensions;
    int64_t delay_ms = 0;
    quovex::disposal disposal = quovex::disposal::UNDEFINED;
    int64_t transparent_color = 0;  // R + G × 256 + B × 65536
    int64_t transparent_index = -1;
    bool has_transparency = false;
    bool interlaced = false;
    bool has_local_table = false;
    // The minimum code size byte, then the data sub-blocks with their length bytes. Kept after
    // decoding so that a frame whose bitmap was dropped to stay in budget can be decoded again.
    DynAByte data;
    int64_t width = 0, height = 0;
    DynA<St_color_item> local_table;  // its own table, or a copy of the global one
    bool damaged = false;             // truncated or undecodable data
};

// What parsing a GIF file gives: the header fields and every frame with its data, no pixels
// yet. Plain data, so that a worker can parse a file and hand the result over.
struct Gif_stream {
    DynA<St_gif_frame> frames;
    DynAStr comments;
    Str signature;  // "GIF87a" or "GIF89a"
    St_screen_descriptor screen;
    int64_t global_bits = 0;
    int64_t color_resolution = 0;
    DynA<St_color_item> global_table;
    int64_t background = 0;  // R + G × 256 + B × 65536, alpha 0
    Str marker;              // the block introducer last read
    // The first frame with something to decode, where a player starts.
    int64_t first_picture = 0;

    // The file's bytes parsed and checked as our decoder takes them: false when it is no GIF,
    // its logical screen is over the pixel budget or larger than the file can pay for, or it
    // holds no frame that decodes. No pixel is decoded.
    bool parse(std::span<const uint8_t> bytes);

    int64_t frame_count() const { return frames.count(); }
    int64_t width() const { return screen.screen_width; }
    int64_t height() const { return screen.screen_height; }

    // The part of a frame that can be drawn: clipped to the screen and to the rows its data
    // can reach. Not decodable when the frame has no data, a bad code size, no size or one
    // over the pixel budget; empty also when it lies wholly off the screen, which still makes
    // it a frame that was shown. No memory is touched to learn it.
    struct St_window {
        bool decodable = false;
        int64_t columns = 0, rows = 0;
        bool empty() const { return columns < 1 || rows < 1; }
    };
    St_window frame_window(const St_gif_frame& frame) const;
    bool screen_is_plausible() const;
};

class C_Gif : public Zant_class<C_Gif>, public Gif_stream {
public:
    // Everything one GIF holds at once, in bytes: the canvas, the canvas saved for
    // RESTORE_PREV, the decoded frames kept and the index rows of the frame being decoded.
    // A 16384 × 16384 picture needs 2.25 GiB of it (canvas, its frame and the frame's
    // indices); past that, decoded frames are dropped and decoded again when needed, and a
    // saved canvas that does not fit is not kept.
    static constexpr int64_t kMemoryBudget = 10 * C_Bitmap::kMaxPixels;
    // A logical screen of up to this many pixels is taken on its word; a larger one must be
    // covered by what the frames' data can describe, or the canvas alone would let a few
    // bytes ask for a gigabyte.
    static constexpr int64_t kAlwaysPlausibleScreen = int64_t{1} << 20;
    // More frames than any real animation has; each costs memory however small its data.
    static constexpr int64_t kMaxFrames = 65536;

    Ref<C_Bitmap> canvas;  // screen size: the frame last composed
    int64_t composed_index = -1;
    Ref<C_Bitmap> saved_canvas;  // for RESTORE_PREV
    int64_t current_index = 0;
    // Tests lower it to exercise the dropping.
    int64_t memory_budget = kMemoryBudget;
    // How often a player shows the frames through, as the animations that say so ask (animated
    // JPEG XL); 0 for ever. Players count the rounds they finished in loops_played.
    int64_t loop_count = 0;
    int64_t loops_played = 0;
    // The colours were converted for the monitor (see colour_profile.h); frame_bitmap() hands
    // out canvases marked so.
    bool display_colours = false;

    // The file decoded as current_gif_code() says; NONE when it cannot be read, is no GIF, has
    // a logical screen over the pixel budget or holds no image that decodes.
    static Ref<C_Gif> load(const Str& file_name);
    static Ref<C_Gif> load_bytes(std::span<const uint8_t> bytes);
    // Our decoder, and the platform's first-frame reader, whatever the setting says.
    static Ref<C_Gif> load_own(std::span<const uint8_t> bytes);
    static Ref<C_Gif> load_platform(std::span<const uint8_t> bytes);
    // The animation of a parsed file (Gif_stream::parse), its first picture composed; NONE
    // when that picture cannot be drawn.
    static Ref<C_Gif> from_stream(Gif_stream&& stream);
    // An animation whose frames were composed elsewhere (animated WebP): each frame is a whole
    // screen of `width` × `height`, shown for its delay in turn. NONE without frames or when a
    // frame has another size.
    static Ref<C_Gif> from_frames(int64_t width, int64_t height, std::vector<Pixel_buffer>&& frames,
                                  const std::vector<int64_t>& delays_ms);
    // GIF files are never written.
    static bool save(const Ref<C_Bitmap>& bitmap, const Str& file_name);

    // The delay of current_index in milliseconds.
    int64_t frame_delay() const;
    // Ignored outside 0 … frame_count - 1.
    void set_frame(int64_t index);
    // The canvas composed up to current_index: what a player shows for it. Empty when nothing
    // could be drawn.
    Ref<C_Bitmap> frame_bitmap();
    // Converts the colour tables, the background and whatever is decoded already from sRGB to
    // the display profile, so that every frame decoded from now on is shown in the monitor's
    // colours: a table of 256 colours costs what a 16 × 16 picture does. Nothing without a
    // display profile, or when done already.
    void convert_to_display();
    // The most bytes of memory_budget this GIF has held at any one time.
    int64_t peak_bytes() const { return peak_bytes_; }

private:
    int64_t held_bytes() const;
    void note_held(int64_t extra);
    bool decode_frame(int64_t k);
    bool make_room(int64_t k, int64_t bytes);
    void draw_frame(int64_t k);
    void blend_frame(const St_gif_frame& frame);
    void fill_area(int64_t left, int64_t top, int64_t width, int64_t height, uint32_t word);

    int64_t cached_pixels_ = 0;
    int64_t peak_bytes_ = 0;
};

}  // namespace quovex
