#include "platform/ui/toolbar_source.h"

#include <array>
#include <cctype>
#include <optional>
#include <sstream>

#include "platform/ui/resources.h"

namespace ui {

namespace {

// Record types of the resource.
constexpr std::uint16_t kSimpleButton = 0;
constexpr std::uint16_t kControl = 1;
constexpr std::uint16_t kImageItem = 2;
constexpr std::uint16_t kFixedImageItem = 3;
constexpr std::uint16_t kStateButton = 4;
constexpr std::uint16_t kColourEntry = 5;
constexpr std::uint16_t kImageSet = 6;
constexpr std::uint16_t kImageTripleSet = 7;
constexpr std::uint16_t kLongListMark = 0xFFFF;

// Record types of simple and eight-state buttons by check kind.
struct CheckKindTypes {
    std::uint8_t kind;
    std::optional<std::uint16_t> simpleType;
    std::uint16_t stateType;
};
constexpr std::array<CheckKindTypes, 5> kCheckKinds{{
    {0, kSimpleButton, kStateButton},
    {1, 60001, 60003},
    {2, 60000, 60002},
    {4, std::nullopt, 60005},
    {8, std::nullopt, 60004},
}};

struct StyleName {
    const char* name;
    std::uint32_t bit;
};
constexpr std::array<StyleName, 11> kStyleNames{{
    {"trailing", 0x1},
    {"checkgroup", 0x2},
    {"groupstart", 0x4},
    {"autorepeat", 0x10},
    {"checked", 0x10000},
    {"pressed", 0x20000},
    {"disabled", 0x40000},
    {"hidden", 0x80000},
    {"indeterminate", 0x100000},
    {"textnear", 0x1000000},
    {"textfar", 0x4000000},
}};

class Words {
  public:
    void Word(std::uint32_t w) { words_.push_back(static_cast<std::uint16_t>(w)); }
    void Double(std::uint32_t d) {
        Word(d >> 16);
        Word(d & 0xFFFF);
    }
    void Rect(const std::array<std::int32_t, 4>& r) {
        for (std::int32_t v : r) {
            Word(static_cast<std::uint32_t>(v));
        }
    }
    std::size_t size() const { return words_.size(); }
    std::uint16_t& operator[](std::size_t i) { return words_[i]; }
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> bytes;
        for (std::uint16_t w : words_) {
            bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        return bytes;
    }
    void Append(const Words& other) {
        words_.insert(words_.end(), other.words_.begin(), other.words_.end());
    }

  private:
    std::vector<std::uint16_t> words_;
};

struct SourceState {
    std::uint32_t image = 0;
    std::int32_t x = 0, y = 0;
};

struct SourceButton {
    std::uint32_t command = 0;
    std::int32_t x = 0, y = 0;
    std::array<SourceState, 8> states{};
    std::uint32_t style = 0, modes = 0xFFFFFFFF, parameter = 0, bracket = 0;
    std::array<std::int32_t, 4> text{}, hit{};
    std::array<std::int32_t, 2> pressedOffset{};
    std::array<std::uint32_t, 2> sets{};
    std::uint8_t kind = 0;
};

struct Header {
    std::uint32_t flags = 0, direction = 2, face = 0, normalWeight = 0, checkedWeight = 0;
    std::array<std::uint32_t, 3> textColour{}, checkedColour{};
    std::uint32_t layouts = 0xFFFFFFFF;
    std::uint32_t grid = 0;
    struct Entry {
        std::uint32_t id, a, b, value;
    };
    std::vector<Entry> entries;
};

// Reads the words of one line, one by one, with their conversions.
class LineReader {
  public:
    explicit LineReader(const std::string& line) {
        std::istringstream in(line.substr(0, line.find('#')));
        for (std::string word; in >> word;) {
            words_.push_back(word);
        }
    }
    bool Empty() const { return words_.empty(); }
    bool AtEnd() const { return next_ >= words_.size(); }
    std::string Word() { return AtEnd() ? std::string() : words_[next_++]; }
    std::optional<std::string> Peek() const {
        return AtEnd() ? std::nullopt : std::optional<std::string>(words_[next_]);
    }

    // A number (decimal, 0x hexadecimal, possibly negative) or a name of ids.txt.
    bool Number(std::uint32_t& out) {
        const std::string word = Word();
        if (word.empty()) {
            return Fail("a number is missing");
        }
        try {
            std::size_t used = 0;
            const long long value = std::stoll(word, &used, 0);
            if (used == word.size()) {
                out = static_cast<std::uint32_t>(value);
                return true;
            }
        } catch (const std::exception&) {
        }
        if (auto id = Resources::IdOf(word)) {
            out = *id;
            return true;
        }
        return Fail("'" + word + "' is neither a number nor a known name");
    }
    bool Signed(std::int32_t& out) {
        std::uint32_t value = 0;
        if (!Number(value)) {
            return false;
        }
        out = static_cast<std::int32_t>(value);
        return true;
    }
    template <std::size_t N>
    bool Numbers(std::array<std::uint32_t, N>& out) {
        for (auto& v : out) {
            if (!Number(v)) {
                return false;
            }
        }
        return true;
    }
    template <std::size_t N>
    bool Signeds(std::array<std::int32_t, N>& out) {
        for (auto& v : out) {
            if (!Signed(v)) {
                return false;
            }
        }
        return true;
    }
    bool Style(std::uint32_t& out) {
        const std::string word = Word();
        out = 0;
        std::istringstream parts(word);
        for (std::string part; std::getline(parts, part, '|');) {
            bool known = false;
            for (const StyleName& s : kStyleNames) {
                if (part == s.name) {
                    out |= s.bit;
                    known = true;
                }
            }
            if (!known) {
                try {
                    std::size_t used = 0;
                    out |= static_cast<std::uint32_t>(std::stoul(part, &used, 0));
                    known = used == part.size();
                } catch (const std::exception&) {
                }
            }
            if (!known) {
                return Fail("unknown style '" + part + "'");
            }
        }
        return true;
    }
    bool Fail(const std::string& why) {
        if (error_.empty()) {
            error_ = why;
        }
        return false;
    }
    const std::string& Error() const { return error_; }

  private:
    std::vector<std::string> words_;
    std::size_t next_ = 0;
    std::string error_;
};

bool ReadButton(LineReader& in, SourceButton& b) {
    if (!in.Number(b.command) || in.Word() != "at" || !in.Signed(b.x) || !in.Signed(b.y)) {
        return in.Fail("expected 'button COMMAND at X Y'");
    }
    while (!in.AtEnd()) {
        const std::string key = in.Word();
        std::uint32_t v = 0;
        if (key == "state") {
            if (!in.Number(v) || v > 7) {
                return in.Fail("a state is 0 to 7");
            }
            SourceState& s = b.states[v];
            if (!in.Number(s.image)) {
                return false;
            }
            const auto next = in.Peek();
            if (next && !next->empty() &&
                (std::isdigit(static_cast<unsigned char>((*next)[0])) || (*next)[0] == '-')) {
                if (!in.Signed(s.x) || !in.Signed(s.y)) {
                    return false;
                }
            }
        } else if (key == "style") {
            if (!in.Style(b.style)) {
                return false;
            }
        } else if (key == "kind") {
            if (!in.Number(v)) {
                return false;
            }
            b.kind = static_cast<std::uint8_t>(v);
        } else if (key == "modes" || key == "parameter" || key == "bracket") {
            if (!in.Number(v)) {
                return false;
            }
            (key == "modes" ? b.modes : key == "parameter" ? b.parameter : b.bracket) = v;
        } else if (key == "text" || key == "hit") {
            if (!in.Signeds(key == "text" ? b.text : b.hit)) {
                return false;
            }
        } else if (key == "pressed-offset") {
            if (!in.Signeds(b.pressedOffset)) {
                return false;
            }
        } else if (key == "sets") {
            if (!in.Numbers(b.sets)) {
                return false;
            }
        } else {
            return in.Fail("unknown button field '" + key + "'");
        }
    }
    return true;
}

// Whether the button fits the simple record: pictures only for the states 7, 0 and 4, no
// offsets and no image sets.
bool IsSimple(const SourceButton& b) {
    for (int s = 0; s < 8; ++s) {
        const SourceState& st = b.states[s];
        if (st.x != 0 || st.y != 0 || (st.image != 0 && s != 7 && s != 0 && s != 4)) {
            return false;
        }
    }
    return b.sets[0] == 0 && b.sets[1] == 0;
}

void WriteButtonTail(Words& w, const SourceButton& b) {
    w.Word(static_cast<std::uint32_t>(b.x));
    w.Word(static_cast<std::uint32_t>(b.y));
    w.Rect(b.text);
    w.Word((static_cast<std::uint32_t>(b.pressedOffset[0]) & 0xFF) |
           ((static_cast<std::uint32_t>(b.pressedOffset[1]) & 0xFF) << 8));
    w.Rect(b.hit);
    w.Double(b.style);
    w.Double(b.modes);
    w.Double(b.parameter);
    w.Word(b.bracket & 0xFF);
}

bool WriteButton(Words& w, const SourceButton& b, LineReader& in) {
    const CheckKindTypes* types = nullptr;
    for (const CheckKindTypes& t : kCheckKinds) {
        if (t.kind == b.kind) {
            types = &t;
        }
    }
    if (types == nullptr) {
        return in.Fail("check kind is 0, 1, 2, 4 or 8");
    }
    if (IsSimple(b) && types->simpleType) {
        w.Word(*types->simpleType);
        w.Word(b.command);
        w.Word(b.states[7].image);
        w.Word(b.states[0].image);
        w.Word(b.states[4].image);
        WriteButtonTail(w, b);
        return true;
    }
    w.Word(types->stateType);
    w.Word(b.command);
    w.Word(b.sets[0]);
    w.Word(b.sets[1]);
    for (const SourceState& s : b.states) {
        w.Word((static_cast<std::uint32_t>(s.x) & 0xFF) |
               ((static_cast<std::uint32_t>(s.y) & 0xFF) << 8));
    }
    for (const SourceState& s : b.states) {
        w.Word(s.image);
    }
    WriteButtonTail(w, b);
    return true;
}

bool WriteItem(Words& w, LineReader& in, bool control) {
    std::uint32_t id = 0, modes = 0xFFFFFFFF, parameter = 0, value = 0;
    std::array<std::int32_t, 4> rect{};
    bool fixed = false;
    if (!in.Number(id) || !in.Signeds(rect)) {
        return in.Fail("expected an id and X Y W H");
    }
    while (!in.AtEnd()) {
        const std::string key = in.Word();
        if (key == "fixed" && !control) {
            fixed = true;
        } else if (key == "modes" || key == "parameter" || key == "value") {
            if (!in.Number(key == "modes" ? modes : key == "parameter" ? parameter : value)) {
                return false;
            }
        } else {
            return in.Fail("unknown field '" + key + "'");
        }
    }
    w.Word(control ? kControl : fixed ? kFixedImageItem : kImageItem);
    w.Word(id);
    w.Rect(rect);
    w.Double(modes);
    w.Double(parameter);
    w.Word(value);
    return true;
}

bool WriteGradient(Words& w, LineReader& in) {
    std::array<std::uint32_t, 2> head{};
    std::array<std::int32_t, 4> margins{};
    std::array<std::uint32_t, 3> tail{};
    if (!in.Numbers(head) || !in.Signeds(margins) || !in.Numbers(tail)) {
        return in.Fail("expected DIRECTION FLAGS LEFT TOP RIGHT BOTTOM COLOUR1 COLOUR2 MODES");
    }
    w.Word(kColourEntry);
    w.Word(head[0]);
    w.Word(head[1]);
    w.Rect(margins);
    // An explicit colour is {alpha, red} and {green, blue}; a system colour index is split high
    // word first.
    for (int c = 0; c < 2; ++c) {
        const std::uint32_t colour = tail[c];
        if ((head[1] & (1u << c)) != 0) {
            w.Double(colour);
        } else {
            w.Word(((colour >> 24) << 8) | ((colour >> 16) & 0xFF));
            w.Word((((colour >> 8) & 0xFF) << 8) | (colour & 0xFF));
        }
    }
    w.Double(tail[2]);
    return true;
}

bool WriteImageSet(Words& w, LineReader& in, bool triples) {
    std::uint32_t id = 0;
    std::array<std::uint32_t, 8> images{};
    std::array<std::uint32_t, 8> offsets{};
    if (!in.Number(id)) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        std::array<std::uint32_t, 2> xy{};
        if (!in.Number(images[i]) || (triples && !in.Numbers(xy))) {
            return in.Fail("an image set has eight images");
        }
        offsets[i] = (xy[0] & 0xFF) | ((xy[1] & 0xFF) << 8);
    }
    w.Word(triples ? kImageTripleSet : kImageSet);
    w.Word(id);
    if (triples) {
        for (std::uint32_t o : offsets) {
            w.Word(o);
        }
    }
    for (std::uint32_t image : images) {
        w.Word(image);
    }
    return true;
}

bool ReadHeaderLine(const std::string& key, LineReader& in, Header& h) {
    if (key == "flags") {
        return in.Number(h.flags);
    }
    if (key == "direction") {
        return in.Number(h.direction);
    }
    if (key == "text-colour") {
        return in.Numbers(h.textColour);
    }
    if (key == "checked-text-colour") {
        return in.Numbers(h.checkedColour);
    }
    if (key == "font") {
        return in.Number(h.face) && in.Number(h.normalWeight) && in.Number(h.checkedWeight);
    }
    if (key == "layouts") {
        return in.Number(h.layouts);
    }
    if (key == "grid") {
        return in.Number(h.grid);
    }
    Header::Entry e{};
    if (!in.Number(e.id) || !in.Number(e.a) || !in.Number(e.b) || !in.Number(e.value)) {
        return in.Fail("expected 'background TILE FIRST END MODES'");
    }
    if (e.id == 0) {
        return in.Fail("a background needs a tile image");
    }
    h.entries.push_back(e);
    return true;
}

Words WriteHeader(const Header& h) {
    Words w;
    w.Double(h.flags);
    w.Word(h.direction);
    for (std::uint32_t c : h.textColour) {
        w.Word(c & 0xFF);
    }
    w.Word(h.face);
    w.Word(h.normalWeight);
    for (std::uint32_t c : h.checkedColour) {
        w.Word(c & 0xFF);
    }
    w.Word(h.checkedWeight);
    w.Double(h.layouts);
    w.Double(0);
    bool longForm = h.grid != 0;
    for (const Header::Entry& e : h.entries) {
        longForm = longForm || e.a != 0 || e.b != 0;
    }
    if (longForm) {
        w.Word(kLongListMark);
        w.Word(1);
        w.Word(h.grid);
    }
    for (const Header::Entry& e : h.entries) {
        w.Word(e.id);
        if (longForm) {
            w.Word(e.a);
            w.Word(e.b);
        }
        w.Double(e.value);
    }
    w.Word(0);
    return w;
}

}  // namespace

bool CompileToolbarSource(const std::string& text,
                          std::map<std::uint32_t, std::vector<std::uint8_t>>& out,
                          std::string* error) {
    std::istringstream lines(text);
    bool inToolbar = false;
    std::uint32_t current = 0;
    Header header;
    Words records;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = "line " + std::to_string(number) + ": " + why;
        }
        return false;
    };
    for (std::string line; std::getline(lines, line);) {
        ++number;
        LineReader in(line);
        if (in.Empty()) {
            continue;
        }
        const std::string key = in.Word();
        bool ok = true;
        if (!inToolbar) {
            std::uint32_t id = 0;
            if (key != "toolbar" || !in.Number(id) || !in.AtEnd()) {
                return fail("expected 'toolbar NAME'");
            }
            current = id;
            inToolbar = true;
            header = Header{};
            records = Words{};
            continue;
        }
        if (key == "end") {
            Words all = WriteHeader(header);
            all.Append(records);
            out[current] = all.Bytes();
            inToolbar = false;
            continue;
        }
        if (key == "button") {
            SourceButton b;
            ok = ReadButton(in, b) && WriteButton(records, b, in);
        } else if (key == "control" || key == "image") {
            ok = WriteItem(records, in, key == "control");
        } else if (key == "gradient") {
            ok = WriteGradient(records, in);
        } else if (key == "image-set" || key == "image-triple-set") {
            ok = WriteImageSet(records, in, key == "image-triple-set");
        } else if (key == "flags" || key == "direction" || key == "text-colour" ||
                   key == "checked-text-colour" || key == "font" || key == "layouts" ||
                   key == "grid" || key == "background") {
            ok = ReadHeaderLine(key, in, header);
        } else {
            return fail("unknown line '" + key + "'");
        }
        if (!ok || !in.Error().empty()) {
            return fail(in.Error().empty() ? "cannot read the line" : in.Error());
        }
        if (!in.AtEnd()) {
            return fail("too many values");
        }
    }
    if (inToolbar) {
        return fail("the toolbar has no 'end'");
    }
    return true;
}

}  // namespace ui
