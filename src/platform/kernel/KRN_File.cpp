/*
 * Carries out file, temporary-file and folder-search calls on POSIX, passing callers' names
 * through the path mapping first. Most KRN_ calls that answer an int give 0 or an errno, while the
 * Win32-named ones set the last-error word through KRN_Fail. Temporary files all start in
 * _KRN_MakeStemp, which creates the file along with its name. A search lists its folder once in
 * FindFirstFileA, is kept in KRN_State under its handle, is stepped by FindNextFileA and lasts
 * until FindClose.
 */
#include "platform/kernel/KRN_File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/kernel/KRN_Error.h"
#include "platform/kernel/KRN_Path.h"
#include "platform/kernel/KRN_State.h"

FILE* KRN_FileOpen(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    std::string path = KRN_MapPath(name);
    return std::fopen(path.c_str(), mode);
}

int KRN_Stat(const char* name, KrnFileInfo* info)
{
    if (!name)
        return 1;
    std::string path = KRN_MapPath(name);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return 1;
    // A null info turns the call into a plain test of whether the name exists.
    if (info) {
        info->isFolder = S_ISDIR(st.st_mode);
        // Asks the system about this process's access instead of reading the permission bits,
        // which alone do not tell whose bits apply.
        info->readable = ::access(path.c_str(), R_OK) == 0;
        info->writable = ::access(path.c_str(), W_OK) == 0;
        info->size = static_cast<uint64_t>(st.st_size);
        info->modified = static_cast<int64_t>(st.st_mtime);
        info->permissions = static_cast<unsigned>(st.st_mode & 07777);
        info->path = path;
    }
    return 0;
}

int KRN_Access(const char* name, int mode)
{
    if (!name)
        return EINVAL;
    std::string path = KRN_MapPath(name);
    // The mode uses 4 for read, 2 for write and 1 for execute, so 6 becomes R_OK | W_OK. With none
    // of them set, only existence is tested.
    int bits = 0;
    if (mode & 4)
        bits |= R_OK;
    if (mode & 2)
        bits |= W_OK;
    if (mode & 1)
        bits |= X_OK;
    return ::access(path.c_str(), bits ? bits : F_OK) == 0 ? 0 : errno;
}

static DWORD _KRN_AttributesOf(const std::string& path, const struct stat& st, const char* leaf)
{
    DWORD bits = 0;
    if (S_ISDIR(st.st_mode))
        bits |= FILE_ATTRIBUTE_DIRECTORY;
    if (::access(path.c_str(), W_OK) != 0)
        bits |= FILE_ATTRIBUTE_READONLY;
    // A leading dot marks a hidden file, except for the folder entries "." and "..", which also
    // start with one.
    if (leaf && leaf[0] == '.' && std::strcmp(leaf, ".") != 0 && std::strcmp(leaf, "..") != 0)
        bits |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL is given only when no other attribute applies.
    return bits ? bits : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetFileAttributesA(LPCSTR name)
{
    if (!name) return KRN_Fail(ERROR_INVALID_PARAMETER, INVALID_FILE_ATTRIBUTES);
    std::string path = KRN_MapPath(name);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return KRN_Fail(KRN_ErrorFromErrno(errno), INVALID_FILE_ATTRIBUTES);
    // The leaf starts after the last slash, so "/a/.b" is judged by ".b"; a path without a slash
    // is all leaf.
    size_t slash = path.find_last_of('/');
    return _KRN_AttributesOf(path, st, path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
}

int KRN_Remove(const char* name)
{
    if (!name)
        return EINVAL;
    std::string path = KRN_MapPath(name);
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

BOOL DeleteFileA(LPCSTR name)
{
    int err = KRN_Remove(name);
    if (err) return KRN_Fail(KRN_ErrorFromErrno(err), FALSE);
    return TRUE;
}

int KRN_Rename(const char* from, const char* to)
{
    if (!from || !to)
        return EINVAL;
    std::string source = KRN_MapPath(from);
    std::string target = KRN_MapPath(to);
    return std::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int KRN_Chmod(const char* name, unsigned mode)
{
    if (!name)
        return EINVAL;
    std::string path = KRN_MapPath(name);
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int KRN_MakeFolder(const char* name)
{
    if (!name)
        return EINVAL;
    std::string path = KRN_MapPath(name);
    return ::mkdir(path.c_str(), 0755) == 0 ? 0 : errno;
}

int KRN_ReadFile(const char* name, std::vector<unsigned char>& data, size_t limit)
{
    data.clear();
    FILE* file = KRN_FileOpen(name, "rb");
    // ENOENT stands in when errno holds 0, so a failed open never answers 0, which would mean
    // success.
    if (!file)
        return errno ? errno : ENOENT;
    unsigned char block[8192];
    size_t got;
    int err = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        // The data never grows past the limit, so the subtraction cannot wrap. With a limit of
        // 10000, a first block of 8192 leaves room for 1808 more bytes; one byte beyond that gives
        // EFBIG.
        if (got > limit - data.size()) {
            err = EFBIG;
            break;
        }
        data.insert(data.end(), block, block + got);
    }
    // fread answers 0 both at the end of the file and on an error; only ferror tells them apart.
    if (!err && std::ferror(file))
        err = EIO;
    std::fclose(file);
    // A failed read hands back no partial data.
    if (err)
        data.clear();
    return err;
}

// Folder part of a mapped path ("." when it has none).
static std::string _KRN_FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/a" lies in "/", and "a/b/c" in "a/b"; without the special case the root would come out as
    // an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

static std::string _KRN_Join(const std::string& folder, const std::string& leaf)
{
    if (folder.empty())
        return leaf;
    return folder.back() == '/' ? folder + leaf : folder + "/" + leaf;
}

// Flushes a folder's entries (a rename in it) to the disk: 0, or the errno.
static int _KRN_SyncFolderPath(const std::string& folder)
{
    // A folder is opened for reading only to get a descriptor that fsync accepts.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    // Some file systems cannot flush a folder; the rename is made all the same.
    if (err == EINVAL || err == EROFS)
        err = 0;
    ::close(fd);
    return err;
}

int KRN_SyncFile(FILE* file)
{
    if (!file)
        return EINVAL;
    // The order matters: fflush passes the stream's buffer to the system, and only then can fsync
    // bring those bytes to the disk.
    if (std::fflush(file) != 0)
        return errno ? errno : EIO;
    return ::fsync(::fileno(file)) == 0 ? 0 : errno;
}

int KRN_SyncFolderOf(const char* name)
{
    if (!name || !*name)
        return EINVAL;
    return _KRN_SyncFolderPath(_KRN_FolderOf(KRN_MapPath(name)));
}

namespace {

// The time the platform layer was loaded: files older than it were left by earlier processes.
timespec _KRN_Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}
const timespec processStart = _KRN_Now();

bool _KRN_Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether a name is the prefix followed by the six letters or digits mkstemp puts in.
bool _KRN_IsTempName(const char* name, const std::string& prefix)
{
    // The length must be exactly the prefix plus six: with the prefix "ab", "abX9k2Qz" passes and
    // "abX9k2Q" does not.
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0 || std::strlen(name) != prefix.size() + 6)
        return false;
    for (const char* c = name + prefix.size(); *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

}  // namespace

// Deletes temporary files left by earlier runs and answers how many went. Problems are not
// reported: a folder that cannot be opened gives 0, and a file that cannot be removed is just not
// counted.
int KRN_RemoveStaleTempFiles(const char* folder, const char* prefix)
{
    // An empty prefix would match any name of six letters or digits, so nothing is removed for it.
    if (!prefix || !*prefix)
        return 0;
    const std::string chosen = (folder && *folder) ? KRN_MapPath(folder) : std::string(".");
    DIR* dir = ::opendir(chosen.c_str());
    if (!dir)
        return 0;
    const std::string start = prefix;
    int removed = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        if (!_KRN_IsTempName(entry->d_name, start))
            continue;
        const std::string path = _KRN_Join(chosen, entry->d_name);
        struct stat st;
        // lstat looks at the entry itself, so links are passed over along with folders. A file
        // changed since this process loaded may be in use and stays.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !_KRN_Before(st.st_mtim, processStart))
            continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

// mkstemp in folder (already mapped); answers the descriptor or -1 with errno set.
static int _KRN_MakeStemp(const std::string& folder, const char* prefix, std::string& path)
{
    std::string pattern = _KRN_Join(folder, std::string(prefix ? prefix : "") + "XXXXXX");
    // mkstemp overwrites the six X characters in place, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd >= 0)
        path.assign(buffer.data());
    return fd;
}

// Replaces a file in one step: the data goes to a temporary file that is then renamed over the
// target, so a reader finds either the old content or the new, never a part. Null data is accepted
// with size 0 and makes an empty file.
int KRN_WriteFileAtomic(const char* name, const void* data, size_t size)
{
    if (!name || (!data && size))
        return EINVAL;
    std::string target = KRN_MapPath(name);
    std::string temporary;
    // The temporary file is put in the target's own folder because rename cannot move a file to
    // another file system.
    int fd = _KRN_MakeStemp(_KRN_FolderOf(target), ".krn-", temporary);
    if (fd < 0)
        return errno;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    int err = 0;
    while (done < size) {
        ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(put);
    }
    // Keep the permissions of a file being replaced; a new file gets the usual 0644.
    struct stat st;
    mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // mkstemp creates the file for its owner alone, so the wanted mode must be set before the file
    // takes the target's name.
    if (!err && ::fchmod(fd, mode) != 0)
        err = errno;
    // The content is flushed before the rename; otherwise a crash could leave the target's name on
    // a file whose data never reached the disk.
    if (!err && ::fsync(fd) != 0)
        err = errno;
    // Closed whatever happened before, but an earlier error is kept as the one to report.
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && std::rename(temporary.c_str(), target.c_str()) != 0)
        err = errno;
    // On failure the temporary file goes and the target keeps its old content. After a success the
    // folder flush is extra, and its answer is not used.
    if (err)
        ::unlink(temporary.c_str());
    else
        _KRN_SyncFolderPath(_KRN_FolderOf(target));
    return err;
}

FILE* KRN_CreateNewFile(const char* name, unsigned permissions, const char* mode)
{
    if (!name || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::string path = KRN_MapPath(name);
    bool readToo = std::strchr(mode, '+') != nullptr;
    // O_EXCL makes the open fail with EEXIST when the name is taken, so an existing file is never
    // emptied or shared.
    int fd = ::open(path.c_str(), (readToo ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL, static_cast<mode_t>(permissions));
    if (fd < 0)
        return nullptr;
    // The umask may have narrowed the bits; the caller asked for these exactly.
    ::fchmod(fd, static_cast<mode_t>(permissions));
    FILE* file = ::fdopen(fd, mode);
    if (!file) {
        int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        // close and unlink may change errno, so the reason fdopen failed is put back for the
        // caller.
        errno = err;
    }
    return file;
}

static bool _KRN_IsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static std::string _KRN_DefaultTempFolder()
{
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && _KRN_IsFolder(tmpdir))
        return tmpdir;
    return "/tmp";
}

// Picks the first usable folder from TMP, the folder argument, TMPDIR and /tmp. The empty file is
// left in place to hold the name, so removing it falls to the caller.
int KRN_TempFileName(const char* folder, const char* prefix, std::string& path)
{
    path.clear();
    std::string chosen;
    const char* tmp = std::getenv("TMP");
    if (tmp && *tmp && _KRN_IsFolder(KRN_MapPath(tmp)))
        chosen = KRN_MapPath(tmp);
    else if (folder && *folder && _KRN_IsFolder(KRN_MapPath(folder)))
        chosen = KRN_MapPath(folder);
    else
        chosen = _KRN_DefaultTempFolder();
    int fd = _KRN_MakeStemp(chosen, prefix, path);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

FILE* KRN_CreateTempFile(const char* folder, const char* prefix, std::string& path)
{
    path.clear();
    // Unlike KRN_TempFileName, a given folder is used without looking at TMP or testing that it
    // exists; a bad one makes mkstemp fail.
    std::string chosen = (folder && *folder) ? KRN_MapPath(folder) : _KRN_DefaultTempFolder();
    int fd = _KRN_MakeStemp(chosen, prefix, path);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        path.clear();
        errno = err;
    }
    return file;
}

// ---- folder searches ----------------------------------------------------------------------

bool KRN_WildcardMatch(const char* pattern, const char* name)
{
    if (!pattern || !name)
        return false;
    // "*.*" matches everything, names without a dot included, as on the platform.
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0)
        return true;
    // A pattern ending in "." ("name*." style) matches only names without an extension, by the
    // rest of the pattern.
    const size_t length = std::strlen(pattern);
    // The length test keeps a lone "." as an ordinary pattern. "read*." goes on as "read*", so it
    // takes "readme" but not "read.txt".
    if (length > 1 && pattern[length - 1] == '.') {
        if (std::strchr(name, '.'))
            return false;
        return KRN_WildcardMatch(std::string(pattern, length - 1).c_str(), name);
    }
    // Only the latest star is remembered, so a mismatch goes back to it without recursion. For
    // "a*c" and "abcc", the star first takes nothing, then "b", then "bc", after which the final c
    // matches.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' ||
            std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name))) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            // Lets the star take one more character and tries the rest of the pattern from there.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern may stand for nothing; anything else left means the
    // name was too short.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}


// Counts 100-nanosecond ticks from 1601 and splits them into two 32-bit halves. Second 0 gives
// 116444736000000000; for times before 1970 the unsigned sum wraps round to the right value.
static void _KRN_FileTime(int64_t seconds, FILETIME& out)
{
    // Seconds between 1601-01-01 and 1970-01-01.
    uint64_t ticks = (static_cast<uint64_t>(seconds) + 11644473600ull) * 10000000ull;
    out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

static void _KRN_FillFindData(const KrnSearch& search, const std::string& leaf, WIN32_FIND_DATAA* data)
{
    std::memset(data, 0, sizeof *data);
    std::string path = _KRN_Join(search.folder, leaf);
    struct stat st;
    // Details are read when an entry is reported, not when the folder was listed, so a file
    // deleted in between also ends in the else branch.
    if (::stat(path.c_str(), &st) == 0) {
        data->dwFileAttributes = _KRN_AttributesOf(path, st, leaf.c_str());
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        _KRN_FileTime(st.st_mtime, data->ftLastWriteTime);
        // The modification time stands in for the creation and access times too.
        data->ftCreationTime = data->ftLastWriteTime;
        data->ftLastAccessTime = data->ftLastWriteTime;
    } else {
        data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;  // a dangling link: listed, no details
    }
    // The copy includes the closing zero and fits because FindFirstFileA leaves out names of
    // MAX_PATH characters or more.
    std::memcpy(data->cFileName, leaf.c_str(), leaf.size() + 1);
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data) return KRN_Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::string translated = KRN_TranslatePath(pattern);
    size_t slash = translated.find_last_of('/');
    std::string folderPart = slash == std::string::npos ? "" : translated.substr(0, slash + 1);
    std::string leafPattern = slash == std::string::npos ? translated : translated.substr(slash + 1);
    if (leafPattern.empty())
        leafPattern = "*";
    auto search = std::make_unique<KrnSearch>();
    // Map the folder without re-translating (it is a POSIX path now), keeping the case fall-back.
    search->folder = folderPart.empty() ? "." : KRN_MapPath(folderPart.c_str());
    // The trailing slash is dropped, but a lone "/" must stay, as it is the root.
    if (search->folder.size() > 1 && search->folder.back() == '/')
        search->folder.pop_back();
    DIR* dir = ::opendir(search->folder.c_str());
    // ENOENT here means that the folder is missing, which has a different Win32 code from a
    // missing file.
    if (!dir) return KRN_Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : KRN_ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
    while (struct dirent* entry = ::readdir(dir)) {
        if (std::strlen(entry->d_name) >= static_cast<size_t>(MAX_PATH))
            continue;
        if (KRN_WildcardMatch(leafPattern.c_str(), entry->d_name))
            search->names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    if (search->names.empty()) return KRN_Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    // The first entry is filled in before the search is moved into the table, because search is
    // null after the move.
    _KRN_FillFindData(*search, search->names[0], data);
    search->next = 1;
    uintptr_t id = KRN_State().nextSearch++;
    KRN_State().searches[id] = std::move(search);
    return reinterpret_cast<HANDLE>(id);
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data)
{
    auto found = KRN_State().searches.find(reinterpret_cast<uintptr_t>(handle));
    if (found == KRN_State().searches.end() || !data) return KRN_Fail(ERROR_INVALID_HANDLE, FALSE);
    KrnSearch& search = *found->second;
    // Reaching the end leaves the search open; the caller still has to call FindClose.
    if (search.next >= search.names.size()) return KRN_Fail(ERROR_NO_MORE_FILES, FALSE);
    _KRN_FillFindData(search, search.names[search.next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    // Erasing the entry ends the search, so a second close of the same handle fails with
    // ERROR_INVALID_HANDLE.
    if (KRN_State().searches.erase(reinterpret_cast<uintptr_t>(handle)) == 0)
        return KRN_Fail(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}
