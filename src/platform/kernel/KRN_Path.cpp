#include "platform/kernel/KRN_Path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string KRN_DriveRoot()
{
    const char* drive = std::getenv("KARVELIN_DRIVE");
    std::string root = (drive && *drive) ? drive : "/";
    // One trailing separator at most, so that joining never yields "//".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

int KRN_CurrentDrive() { return 3; }

// Joins the drive root and a rest that begins without a separator.
static std::string _KRN_OnDrive(const std::string& rest)
{
    std::string root = KRN_DriveRoot();
    if (root == "/")
        return "/" + rest;
    return rest.empty() ? root : root + "/" + rest;
}

std::string KRN_TranslatePath(const char* name)
{
    if (!name)
        return std::string();
    std::string path(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';

    bool hasDrive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    if (hasDrive) {
        size_t start = 2;
        while (start < path.size() && path[start] == '/')
            ++start;
        return _KRN_OnDrive(path.substr(start));
    }
    // A leading "\" names the current drive's root. A path that begins with "/" is already a
    // POSIX path (a real folder from the environment, as in "$CURSORS\pencil.cur" with CURSORS
    // set to "/usr/share/cursors") and is taken as it is.
    if (name[0] == '\\') {
        size_t start = 0;
        while (start < path.size() && path[start] == '/')
            ++start;
        return _KRN_OnDrive(path.substr(start));
    }
    return path;
}

static bool _KRN_Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

static bool _KRN_SameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The entry of folder whose name equals component ignoring case; the first one in folder
// order wins when several do (names that differ only in case are rare and ambiguous anyway).
static bool _KRN_FindIgnoringCase(const std::string& folder, const std::string& component, std::string& found)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool ok = false;
    while (struct dirent* entry = ::readdir(dir)) {
        if (_KRN_SameIgnoringCase(entry->d_name, component.c_str())) {
            found = entry->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

std::string KRN_MapPath(const char* name)
{
    std::string path = KRN_TranslatePath(name);
    if (path.empty() || _KRN_Exists(path))
        return path;

    // Walk the components from the left, keeping the longest prefix that exists and
    // correcting the case of each component that does not.
    std::vector<std::string> parts;
    size_t pos = 0;
    bool absolute = path[0] == '/';
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        if (next > pos)
            parts.push_back(path.substr(pos, next - pos));
        pos = next + 1;
    }
    std::string result = absolute ? "/" : "";
    bool resolving = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string component = parts[i];
        if (resolving && component != "." && component != "..") {
            std::string candidate = result + component;
            if (!_KRN_Exists(candidate)) {
                std::string corrected;
                std::string folder = result.empty() ? "." : result;
                if (_KRN_FindIgnoringCase(folder, component, corrected))
                    component = corrected;
                else
                    resolving = false;  // the rest does not exist: keep it as written
            }
        }
        result += component;
        if (i + 1 < parts.size())
            result += '/';
    }
    if (path.back() == '/' && result.back() != '/')
        result += '/';
    return result;
}

std::string KRN_FollowLinks(const char* name)
{
    if (!name)
        return std::string();
    std::string path = KRN_MapPath(name);
    // A chain longer than the system's own limit is a loop.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::vector<char> target(4096);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (length <= 0)
            return path;
        std::string next(target.data(), static_cast<size_t>(length));
        if (next[0] != '/') {
            const size_t slash = path.find_last_of('/');
            if (slash != std::string::npos)
                next = path.substr(0, slash + 1) + next;
        }
        path = next;
    }
    return KRN_MapPath(name);
}
