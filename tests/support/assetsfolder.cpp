/*
 * Checks the folder's name first and the disk second, so a wrong name is reported before the file
 * system is asked. Both failures give an empty string, which a caller must rule out before calling
 * ParentOf.
 */
#include "assetsfolder.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace harness {

std::string AssetsFolder(const std::string& dir, const char* who) {
    std::string path = dir;
    // A trailing slash would leave an empty last name: "x/assets/" is cut to "x/assets", while "/"
    // stays whole.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name != "assets") {
        fprintf(stderr, "%s: %s is not a folder named assets\n", who, dir.c_str());
        return std::string();
    }
    char resolved[PATH_MAX];
    struct stat info;
    if (!realpath(path.c_str(), resolved) || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
        fprintf(stderr, "%s: no assets folder at %s\n", who, dir.c_str());
        return std::string();
    }
    return resolved;
}

std::string ParentOf(const std::string& assets) {
    const size_t slash = assets.rfind('/');
    // For "/assets" the slash is at 0 and substr would give an empty path.
    return slash == 0 ? "/" : assets.substr(0, slash);
}

}  // namespace harness
