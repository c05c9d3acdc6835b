// The registry's text form: writing the tree out and reading it back.
#include "platform/registry/REG_Store.h"

#include <cstdio>
#include <cstring>

#include "platform/PLT_Bytes.h"
#include "platform/registry/REG_Registry.h"

// Turns the key tree into line-based text and back, and holds the name lookups that both the
// reader and other code use. Writing walks each root depth first and emits a bracketed section
// with the full key path, then that key's values, then its children. Reading goes line by line: a
// section line selects or creates a key, and the value lines after it go into that key until the
// next section line. The two directions must change together, since each escape and type prefix
// written here is decoded by a matching branch in the reader.
static char _REG_Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Sizes are compared first, so the loop can index both strings safely. Only A to Z are folded;
// bytes from 0x80 up must match exactly, whatever the locale.
bool REG_NameEquals(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (_REG_Lower(a[i]) != _REG_Lower(b[i]))
            return false;
    return true;
}

// The result is a borrowed pointer, as the shared_ptr in node.children keeps ownership. Null means
// that no direct child has the name; deeper levels are not searched.
RegNode* REG_FindChild(const RegNode& node, const std::string& name)
{
    for (const auto& child : node.children)
        if (REG_NameEquals(child->name, name))
            return child.get();
    return nullptr;
}

// Points at the stored value itself, so a caller can overwrite it in place, as REG_ParseStore does
// for a repeated name.
RegValue* REG_FindValue(RegNode& node, const std::string& name)
{
    for (auto& value : node.values)
        if (REG_NameEquals(value.name, name))
            return &value;
    return nullptr;
}

bool REG_IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// ---- writing ------------------------------------------------------------------------------

static const char _REG_Hex[] = "0123456789abcdef";

// Two lower-case hex digits of a byte.
static void _REG_AppendHexByte(std::string& out, unsigned char c)
{
    out += _REG_Hex[c >> 4];
    out += _REG_Hex[c & 15];
}

// A key name inside a section line: "%", brackets and control bytes as %HH.
static void _REG_AppendKeyName(std::string& out, const std::string& name)
{
    // Iterating as unsigned char matters: with a signed char, bytes from 0x80 up would compare
    // below 0x20 and be escaped as control bytes. A key named "a[b" comes out as "a%5bb".
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']') {
            out += '%';
            _REG_AppendHexByte(out, c);
        } else {
            out += char(c);
        }
    }
}

// A quoted text: backslash and quote escaped, control bytes as \xHH.
static void _REG_AppendQuoted(std::string& out, const unsigned char* data, size_t size)
{
    // The size is explicit, so NUL bytes inside the data survive: the three bytes 'H', 'i', 0
    // become "Hi\x00" within the quotes. Line feeds are escaped too, which keeps every value on
    // one line.
    out += '"';
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = data[i];
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            _REG_AppendHexByte(out, c);
        } else {
            out += char(c);
        }
    }
    out += '"';
}

static void _REG_AppendValue(std::string& out, const RegValue& value)
{
    _REG_AppendQuoted(out, reinterpret_cast<const unsigned char*>(value.name.data()), value.name.size());
    out += '=';
    if (REG_IsTextType(value.type)) {
        out += value.type == REG_SZ ? "sz:" : "expand_sz:";
        // Text is written with its exact stored bytes, including a terminating NUL if there is
        // one, so nothing is added or trimmed on the way back.
        _REG_AppendQuoted(out, value.data.data(), value.data.size());
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD n = PLT_LittleEndian(value.data, 0, 4);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", unsigned(n));
        out += text;
    } else {
        out += "hex(" + std::to_string(value.type) + "):";
        for (size_t i = 0; i < value.data.size(); ++i) {
            if (i)
                out += ',';
            _REG_AppendHexByte(out, value.data[i]);
        }
    }
    out += '\n';
}

static void _REG_AppendNode(std::string& out, const RegNode& node, const std::string& path)
{
    // Returning here also drops everything below a volatile key, because the children are reached
    // only through this call.
    if (node.isVolatile)
        return;
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& value : node.values)
        _REG_AppendValue(out, value);
    // The full path is repeated in each child's section, so a section can be read without knowing
    // the one before it.
    for (const auto& child : node.children) {
        std::string childPath = path + '\\';
        _REG_AppendKeyName(childPath, child->name);
        _REG_AppendNode(out, *child, childPath);
    }
}

std::string REG_FormatStore(const std::vector<std::shared_ptr<RegNode>>& roots)
{
    std::string out = "; Karvelin registry: one section per key, values below it.\n";
    for (const auto& root : roots) {
        // An empty root needs no section; the roots always exist.
        if (root->children.empty() && root->values.empty())
            continue;
        _REG_AppendNode(out, *root, root->name);
    }
    return out;
}

// ---- reading ------------------------------------------------------------------------------

static int _REG_HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
static bool _REG_ReadQuoted(const std::string& text, size_t& pos, std::string& out)
{
    // Decoded bytes are appended to out, which is not cleared first, so callers pass an empty
    // string. On failure, out and pos may already have moved on.
    if (pos >= text.size() || text[pos] != '"')
        return false;
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= text.size())
            return false;
        const char e = text[pos++];
        if (e == '\\' || e == '"') {
            // Exactly two digits are taken after \x, so "\x00a" is a NUL followed by the letter a.
            out += e;
        } else if (e == 'x' && pos + 1 < text.size() && _REG_HexDigit(text[pos]) >= 0 &&
                   _REG_HexDigit(text[pos + 1]) >= 0) {
            out += char(_REG_HexDigit(text[pos]) * 16 + _REG_HexDigit(text[pos + 1]));
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

// Splits a section path into its key names, undoing the %HH escapes.
static bool _REG_SplitSection(const std::string& path, std::vector<std::string>& names)
{
    // An empty name is refused wherever it occurs, so a leading, doubled or trailing backslash
    // fails the whole path. On success, names therefore holds at least one entry.
    std::string name;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '\\') {
            if (name.empty())
                return false;
            names.push_back(name);
            name.clear();
        } else if (c == '%') {
            if (i + 2 >= path.size() || _REG_HexDigit(path[i + 1]) < 0 || _REG_HexDigit(path[i + 2]) < 0)
                return false;
            name += char(_REG_HexDigit(path[i + 1]) * 16 + _REG_HexDigit(path[i + 2]));
            i += 2;
        } else {
            name += c;
        }
    }
    if (name.empty())
        return false;
    names.push_back(name);
    return true;
}

static RegNode* _REG_OpenSection(const std::string& path, std::vector<std::shared_ptr<RegNode>>& roots)
{
    std::vector<std::string> names;
    // The root counts as one name, hence the + 1 on the depth limit. Checking before the walk
    // means that a refused path creates no keys.
    if (!_REG_SplitSection(path, names) || names.size() > REG_MAX_DEPTH + 1)
        return nullptr;
    RegNode* node = nullptr;
    for (const auto& root : roots)
        if (REG_NameEquals(root->name, names[0]))
            node = root.get();
    // Roots are never created from the text; the caller must supply them, and a section under any
    // other root is refused.
    if (!node)
        return nullptr;
    for (size_t i = 1; i < names.size(); ++i) {
        RegNode* child = REG_FindChild(*node, names[i]);
        // Missing intermediate keys are made on the way, so a child's section may come before its
        // parent's or stand without one. The raw child pointer is taken before the move, and stays
        // valid because the parent's list then owns the node.
        if (!child) {
            auto made = std::make_shared<RegNode>();
            made->name = names[i];
            made->parent = node;
            child = made.get();
            node->children.push_back(std::move(made));
        }
        node = child;
    }
    return node;
}

static bool _REG_ParseData(const std::string& text, size_t pos, RegValue& value)
{
    const std::string rest = text.substr(pos);
    auto startsWith = [&](const char* prefix) { return rest.compare(0, std::strlen(prefix), prefix) == 0; };
    if (startsWith("sz:") || startsWith("expand_sz:")) {
        value.type = startsWith("sz:") ? REG_SZ : REG_EXPAND_SZ;
        // The offsets 3 and 10 are the lengths of "sz:" and "expand_sz:". They are added to pos
        // because the quoted text is read from the full line, not from rest; anything after the
        // closing quote is refused.
        size_t at = pos + (value.type == REG_SZ ? 3 : 10);
        std::string data;
        if (!_REG_ReadQuoted(text, at, data) || at != text.size())
            return false;
        value.data.assign(data.begin(), data.end());
        return true;
    }
    if (startsWith("dword:")) {
        // Six characters of prefix plus exactly eight digits.
        if (rest.size() != 14)
            return false;
        DWORD n = 0;
        for (size_t i = 6; i < 14; ++i) {
            const int d = _REG_HexDigit(rest[i]);
            if (d < 0)
                return false;
            n = n * 16 + DWORD(d);
        }
        value.type = REG_DWORD;
        // Low byte first: "dword:00000102" gives the bytes 02 01 00 00.
        value.data = {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
        return true;
    }
    if (startsWith("hex(")) {
        const size_t close = rest.find("):");
        // A closing position of 4 means that there are no type digits between the parentheses.
        if (close == std::string::npos || close == 4)
            return false;
        DWORD type = 0;
        for (size_t i = 4; i < close; ++i) {
            // Testing the size before multiplying keeps the 32-bit type number from wrapping
            // round.
            if (rest[i] < '0' || rest[i] > '9' || type > 100000000u)
                return false;
            type = type * 10 + DWORD(rest[i] - '0');
        }
        value.type = type;
        size_t i = close + 2;
        // An empty list is valid and gives a value without data. Otherwise byte pairs must be
        // separated by single commas, with none at the end: "01,ff" passes, "01," and "01ff" do
        // not.
        while (i < rest.size()) {
            if (i + 1 >= rest.size() || _REG_HexDigit(rest[i]) < 0 || _REG_HexDigit(rest[i + 1]) < 0)
                return false;
            value.data.push_back(BYTE(_REG_HexDigit(rest[i]) * 16 + _REG_HexDigit(rest[i + 1])));
            i += 2;
            if (i < rest.size()) {
                if (rest[i] != ',' || i + 1 == rest.size())
                    return false;
                ++i;
            }
        }
        return true;
    }
    return false;
}

// Adds to the given roots instead of replacing them. A bad line does not stop the reading: it is
// skipped, the rest is still loaded, and the result is false.
bool REG_ParseStore(const std::string& text, std::vector<std::shared_ptr<RegNode>>& roots)
{
    bool whole = true;
    RegNode* section = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Accepts files with CR LF line ends. No data is lost, as the writer escapes a carriage
        // return inside a name or text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Cleared first so that values under a refused section are refused as well, rather
            // than landing in the previous key.
            section = nullptr;
            if (line.back() == ']' && line.size() > 2)
                section = _REG_OpenSection(line.substr(1, line.size() - 2), roots);
            if (!section)
                whole = false;
            continue;
        }
        RegValue value;
        size_t pos = 0;
        // The order matters: reading the name moves pos to the '=', and the data starts one past
        // it. The value is stored only after the whole line has parsed.
        if (!section || !_REG_ReadQuoted(line, pos, value.name) || pos >= line.size() || line[pos] != '=' ||
            !_REG_ParseData(line, pos + 1, value)) {
            whole = false;
            continue;
        }
        // When a name occurs twice in a key, ignoring case, the later line wins, including its
        // spelling of the name, but keeps the earlier position.
        if (RegValue* existing = REG_FindValue(*section, value.name))
            *existing = std::move(value);
        else
            section->values.push_back(std::move(value));
    }
    return whole;
}
