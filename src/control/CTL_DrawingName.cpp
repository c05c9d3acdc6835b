// Names of a drawing opened through the control: its sheet, and where its redlines live.
#include "control/CTL_DrawingName.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "platform/kernel/KRN_File.h"
#include "platform/kernel/KRN_System.h"
#include "platform/ole/OLE_Moniker.h"

namespace {

constexpr size_t kMostNameCharacters = 255;   // what the command line's sheet option holds

std::string _CTL_Lower(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An address taken apart: scheme, host (with port, without user and password), and the path
// with its query, without the fragment.
struct AddressParts {
    std::string scheme, host, pathAndQuery;
};

AddressParts _CTL_SplitAddress(const std::string& address)
{
    AddressParts parts;
    const std::string whole = address.substr(0, address.find('#'));
    const size_t colon = whole.find(':');
    parts.scheme = _CTL_Lower(whole.substr(0, colon));
    size_t at = colon == std::string::npos ? whole.size() : colon + 1;
    if (whole.compare(at, 2, "//") == 0) at += 2;
    const size_t hostEnd = std::min(whole.find_first_of("/?", at), whole.size());
    std::string authority = whole.substr(at, hostEnd - at);
    // Credentials are no part of the drawing's name, and never go into a folder's name.
    if (const size_t user = authority.rfind('@'); user != std::string::npos) authority = authority.substr(user + 1);
    parts.host = _CTL_Lower(authority);
    parts.pathAndQuery = whole.substr(hostEnd);
    return parts;
}

// The last segment of the address's path, without query.
std::string _CTL_LastSegment(const AddressParts& parts)
{
    const std::string path = parts.pathAndQuery.substr(0, parts.pathAndQuery.find('?'));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name every file system takes: letters, digits, ".", "-" and "_" stay, anything else is "_".
std::string _CTL_FileSafe(const std::string& text)
{
    std::string safe;
    for (const char c : text)
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
    if (safe.empty() || safe == "." || safe == "..") return "drawing";
    return safe.substr(0, kMostNameCharacters);
}

uint64_t _CTL_Fnv1a(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Makes the folder and every missing folder above it; the last failure is the runtime's to tell.
void _CTL_MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        KRN_MakeFolder(folder.substr(0, slash).c_str());
        if (slash == std::string::npos) return;
    }
}

}  // namespace

std::string CTL_UserRedlineFolder()
{
    const char* data = KRN_GetEnv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/karvelin/redlines";
    const char* home = KRN_GetEnv("HOME");
    return std::string(home ? home : "") + "/.local/share/karvelin/redlines";
}

std::string CTL_DrawingSheetName(const std::string& dataPath)
{
    std::string name;
    std::string local;
    if (OLE_LocalPath(dataPath, &local)) {
        const size_t slash = local.find_last_of("/\\");
        name = slash == std::string::npos ? local : local.substr(slash + 1);
    } else {
        const AddressParts parts = _CTL_SplitAddress(dataPath);
        name = _CTL_LastSegment(parts);
        if (name.empty()) name = parts.host;
    }
    // A sheet is never named after the temporary copy, which an empty name would give.
    if (name.empty()) name = "drawing";
    return name.substr(0, kMostNameCharacters);
}

std::string CTL_AddressFolderName(const std::string& address)
{
    const AddressParts parts = _CTL_SplitAddress(address);
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(_CTL_Fnv1a(parts.scheme + "://" + parts.host + parts.pathAndQuery)));
    return _CTL_FileSafe(parts.host) + "-" + digits;
}

std::string CTL_RedlineDrawingPath(const std::string& dataPath)
{
    std::string local;
    if (OLE_LocalPath(dataPath, &local)) return local;
    const std::string folder = CTL_UserRedlineFolder() + "/" + CTL_AddressFolderName(dataPath);
    _CTL_MakeFolders(folder);
    return folder + "/" + _CTL_FileSafe(_CTL_LastSegment(_CTL_SplitAddress(dataPath)));
}
