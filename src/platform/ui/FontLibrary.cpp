// Fontconfig lookup by coverage, FreeType faces from memory, HarfBuzz fonts on them.
#include "platform/ui/FontLibrary.hpp"

#include "platform/io/Log.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cassert>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vel {

// Turns a font pattern and a text into a face, and a face into an opened font at one pixel size.
// Choose walks the ranked list that SortedFor gets from Fontconfig and caches, testing each face's
// charset against the text. Sized then opens the face over file bytes held in memory and attaches
// a HarfBuzz font. Face records live until the destructor, so ids and FontFace pointers outlast
// Clear, which drops only sized fonts and file bytes.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xE2 >> 4 is 14, so three bytes. A stray
        // continuation byte such as 0x82 matches no case and gets 0, which fails below.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only one byte is skipped after a failure, so decoding picks up again at the next valid
        // lead byte: E2 82 41 yields U+FFFD, U+FFFD, 'A'.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then two groups of 6.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// Characters a face need not have: controls, line breaks and joiners.
bool NeedsGlyph(char32_t c) {
    // Counting a newline as needed would make Choose reject faces that cover all the visible text.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
    if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF) return false;
    return true;
}

struct Candidate {
    FontFace face;
    FcCharSet* charset = nullptr;  // owned copy
};

struct OpenedFile {
    std::vector<unsigned char> bytes;
};

}  // namespace

struct FontLibrary::Impl {
    FT_Library ft = nullptr;
    FcConfig* config = nullptr;
    // A face's id is its index here, so entries are never removed or reordered. The unique_ptr
    // keeps each FontFace at a fixed address while the vector grows, as Choose hands out pointers
    // to them.
    std::vector<std::unique_ptr<Candidate>> faces;                    // every face seen, by id
    std::map<std::pair<std::string, int>, int> faceIds;               // (file, index) → id
    std::map<std::pair<std::string, bool>, std::vector<int>> sorted;  // pattern → face ids
    // FreeType reads from these buffers without copying them, so they must outlive the faces
    // opened on them.
    std::map<std::string, std::unique_ptr<OpenedFile>> files;
    std::map<std::pair<int, int>, std::unique_ptr<SizedFont>> sizes;
    std::set<std::string> warned;

    // Returns the face ids for a pattern in Fontconfig's order of preference, asking Fontconfig
    // only the first time. The reference stays good because std::map does not move its entries on
    // insertion.
    const std::vector<int>& SortedFor(const std::string& pattern, bool bold) {
        auto key = std::make_pair(pattern, bold);
        auto it = sorted.find(key);
        if (it != sorted.end()) return it->second;
        // The entry exists before the search, so an empty result is cached too and its error is
        // logged once.
        std::vector<int>& ids = sorted[key];
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
        if (!pat) {
            log::Warn("UI", "font name '{}' is not a valid Fontconfig pattern", pattern);
            pat = FcPatternCreate();
        }
        // Weight has to be set before FcDefaultSubstitute, which fills in a normal one when the
        // pattern has none.
        if (bold) FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        // FcFalse turns trimming off, so faces that add no new characters to the earlier ones stay
        // in the list.
        FcFontSet* set = FcFontSort(config, pat, FcFalse, nullptr, &result);
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                FcPattern* f = set->fonts[i];
                FcChar8* file = nullptr;
                int index = 0;
                FcBool scalable = FcFalse;
                FcCharSet* cs = nullptr;
                if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch) continue;
                FcPatternGetInteger(f, FC_INDEX, 0, &index);
                FcPatternGetBool(f, FC_SCALABLE, 0, &scalable);
                // Sorting only ranks fonts, it does not filter them, so bitmap fonts can still
                // turn up here.
                if (!scalable || FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) != FcResultMatch) {
                    continue;
                }
                const std::string path = reinterpret_cast<const char*>(file);
                auto idKey = std::make_pair(path, index);
                auto found = faceIds.find(idKey);
                if (found == faceIds.end()) {
                    auto c = std::make_unique<Candidate>();
                    // Taken before the push_back below, which puts the face at exactly this index.
                    c->face.id = static_cast<int>(faces.size());
                    c->face.file = path;
                    c->face.index = index;
                    FcChar8* fam = nullptr;
                    if (FcPatternGetString(f, FC_FAMILY, 0, &fam) == FcResultMatch) {
                        c->face.family = reinterpret_cast<const char*>(fam);
                    }
                    // The charset belongs to the font set destroyed below, so the candidate holds
                    // its own reference, released in the destructor.
                    c->charset = FcCharSetCopy(cs);
                    found = faceIds.emplace(idKey, c->face.id).first;
                    faces.push_back(std::move(c));
                }
                ids.push_back(found->second);
            }
            FcFontSetDestroy(set);
        }
        FcPatternDestroy(pat);
        if (ids.empty()) log::Error("UI", "Fontconfig found no scalable font for '{}'", pattern);
        return ids;
    }

    // Reads a file once and shares the bytes among its faces and sizes. An unreadable file is
    // cached as empty, and Sized treats size 0 as a failure.
    const unsigned char* FileBytes(const std::string& path, size_t& size) {
        auto it = files.find(path);
        if (it == files.end()) {
            auto f = std::make_unique<OpenedFile>();
            std::ifstream in(path, std::ios::binary);
            if (in) {
                std::ostringstream ss;
                ss << in.rdbuf();
                const std::string s = ss.str();
                f->bytes.assign(s.begin(), s.end());
            } else {
                log::Error("UI", "font file {} cannot be read", path);
            }
            it = files.emplace(path, std::move(f)).first;
        }
        size = it->second->bytes.size();
        return it->second->bytes.data();
    }
};

FontLibrary& FontLibrary::Get() {
    static FontLibrary lib;
    return lib;
}

// A library that fails to start leaves a null pointer, and Choose or Sized then returns null.
FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->ft) != 0) {
        log::Error("UI", "FreeType did not start; no text can be drawn");
        impl_->ft = nullptr;
    }
    impl_->config = FcInitLoadConfigAndFonts();
    if (!impl_->config) log::Error("UI", "Fontconfig did not start; no fonts can be found");
}

// Order matters: Clear closes the FreeType faces before the library that made them shuts down.
FontLibrary::~FontLibrary() {
    Clear();
    for (auto& c : impl_->faces) FcCharSetDestroy(c->charset);
    if (impl_->config) FcConfigDestroy(impl_->config);
    if (impl_->ft) FT_Done_FreeType(impl_->ft);
}

// The HarfBuzz font holds its own reference to the FreeType face, so both releases are needed to
// free it. The file bytes go last because open faces still read them.
void FontLibrary::Clear() {
    for (auto& [k, s] : impl_->sizes) {
        hb_font_destroy(s->hb);
        FT_Done_Face(s->ft);
    }
    impl_->sizes.clear();
    impl_->files.clear();
}

bool FontLibrary::Covers(const FontFace& face, char32_t c) const {
    assert(face.id >= 0 && static_cast<size_t>(face.id) < impl_->faces.size() &&
           "FontLibrary::Covers needs a face from Choose()");
    return FcCharSetHasChar(impl_->faces[static_cast<size_t>(face.id)]->charset, c) == FcTrue;
}

const FontFace* FontLibrary::Choose(const std::string& pattern, bool bold,
                                    std::u32string_view text) {
    if (!impl_->config) return nullptr;
    const std::vector<int>& ids = impl_->SortedFor(pattern.empty() ? "sans-serif" : pattern, bold);
    if (ids.empty()) return nullptr;
    // Distinct characters only, so a repeated letter counts once: "Anna" needs A, n and a. When
    // nothing is needed, as for an empty text, the first face matches at 0 == 0.
    std::u32string needed;
    for (char32_t c : text) {
        if (NeedsGlyph(c) && needed.find(c) == std::u32string::npos) needed.push_back(c);
    }
    int best = ids.front();
    size_t bestCount = 0;
    for (int id : ids) {
        FcCharSet* cs = impl_->faces[static_cast<size_t>(id)]->charset;
        size_t count = 0;
        for (char32_t c : needed) count += FcCharSetHasChar(cs, c) ? 1 : 0;
        if (count == needed.size()) return &impl_->faces[static_cast<size_t>(id)]->face;
        // Strictly greater, so ties go to the face ranked higher: counts of 3, 4, 4 pick the
        // second. If no face covers anything, the first in the list stays.
        if (count > bestCount) {
            bestCount = count;
            best = id;
        }
    }
    // One warning per pattern and set of missing-prone characters, since the same text may be
    // asked for repeatedly.
    const std::string key = pattern + "|" + EncodeUtf8(needed);
    if (impl_->warned.insert(key).second) {
        log::Warn("UI", "no font of '{}' covers all of \"{}\"; {} of {} characters shown", pattern,
                  EncodeUtf8(text), bestCount, needed.size());
    }
    return &impl_->faces[static_cast<size_t>(best)]->face;
}

// The result keeps a pointer to `face`, so pass one that lives as long, such as a face from
// Choose. Failures return null and are not cached, so the next call tries again.
SizedFont* FontLibrary::Sized(const FontFace& face, int pixelSize) {
    assert(pixelSize > 0 && pixelSize <= 512 && "font pixel size must be within 1..512");
    auto key = std::make_pair(face.id, pixelSize);
    auto it = impl_->sizes.find(key);
    if (it != impl_->sizes.end()) return it->second.get();
    if (!impl_->ft) return nullptr;
    size_t size = 0;
    const unsigned char* bytes = impl_->FileBytes(face.file, size);
    FT_Face ft = nullptr;
    if (size == 0 ||
        FT_New_Memory_Face(impl_->ft, bytes, static_cast<FT_Long>(size), face.index, &ft) != 0) {
        log::Error("UI", "font {} (face {}) cannot be opened", face.file, face.index);
        return nullptr;
    }
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize));
    auto s = std::make_unique<SizedFont>();
    s->face = &face;
    s->pixelSize = pixelSize;
    s->ft = ft;
    s->hb = hb_ft_font_create_referenced(ft);
    // The same light hinting that GlyphAtlas renders with, so shaped advances fit the bitmaps.
    hb_ft_font_set_load_flags(s->hb, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    // FreeType metrics are in 1/64 pixel: 832 becomes 13.
    s->ascent = static_cast<float>(ft->size->metrics.ascender) / 64.0f;
    s->descent = static_cast<float>(ft->size->metrics.descender) / 64.0f;
    s->lineHeight = static_cast<float>(ft->size->metrics.height) / 64.0f;
    SizedFont* raw = s.get();
    impl_->sizes.emplace(key, std::move(s));
    return raw;
}

}  // namespace vel
