#pragma once
// Reading printed PDF files back with poppler's tools: the page sizes and titles (pdfinfo) and
// the pixels of a page (pdftoppm).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace quovex::test_support {

inline bool have_tool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// One page of a PDF rendered by poppler at `dpi`, as rows of R, G, B bytes.
struct Page_pixels {
    int width = 0, height = 0;
    std::string rgb;
    // 0xRRGGBB of a pixel, -1 outside. PDF viewers may round a colour by one step, so
    // colours compare with near().
    long at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return -1;
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        auto b = [&](size_t k) { return static_cast<long>(static_cast<unsigned char>(rgb[k])); };
        return b(i) << 16 | b(i + 1) << 8 | b(i + 2);
    }
};

inline Page_pixels render_page(const Temp_dir& dir, const std::string& pdf, int page, int dpi) {
    std::string base = dir.path("page");
    run("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
        std::to_string(page) + " -singlefile '" + pdf + "' '" + base + "'");
    std::ifstream in(base + ".ppm", std::ios::binary);
    Page_pixels p;
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255) return {};
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    in.read(p.rgb.data(), static_cast<std::streamsize>(p.rgb.size()));
    return p;
}

// Each channel within `tolerance` of the other's.
inline bool near_within(long got, long want, long tolerance) {
    if (got < 0) return false;
    for (int shift : {0, 8, 16}) {
        long a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

inline bool near(long got, long want) {
    return near_within(got, want, 2);
}

// The page count and the size in points of page `page` that pdfinfo reports.
struct Pdf_info {
    int pages = 0;
    double width = 0, height = 0;
    std::string text;
};

inline Pdf_info pdf_info(const std::string& pdf, int page = 1) {
    Pdf_info info;
    info.text = run("pdfinfo -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                    pdf + "'");
    size_t at = info.text.find("Pages:");
    if (at != std::string::npos) std::istringstream(info.text.substr(at + 6)) >> info.pages;
    std::string key = "Page" + std::string(5 - std::to_string(page).size(), ' ') +
                      std::to_string(page) + " size:";
    at = info.text.find(key);
    if (at != std::string::npos) {
        std::istringstream(info.text.substr(at + key.size())) >> info.width;
        size_t by = info.text.find(" x ", at);
        if (by != std::string::npos) std::istringstream(info.text.substr(by + 3)) >> info.height;
    }
    return info;
}

}  // namespace quovex::test_support
