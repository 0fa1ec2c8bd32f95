// The players are told which assets to play with by a folder that must be
// named assets: the game reads assets/ below its working directory, so that
// folder's parent is where a player runs the game.
#ifndef DUSKLICK_ASSETSFOLDER_H
#define DUSKLICK_ASSETSFOLDER_H

#include <string>

namespace harness {

// dir as an absolute path, or empty when it is not an existing folder named
// assets; why not is said on stderr, after "who: ".
std::string AssetsFolder(const std::string& dir, const char* who);

// The folder that holds an assets folder AssetsFolder returned.
std::string ParentOf(const std::string& assets);

}  // namespace harness

#endif
