# Writes PAGE/sw.js from TEMPLATE: the cache's version is the first 16 hex
# digits of a SHA-256 over the kept FILES' own hashes, so any change to any
# of them names a new cache.
set(hashes "")
foreach(name IN LISTS FILES)
    file(SHA256 "${PAGE}/${name}" hash)
    string(APPEND hashes "${name} ${hash}\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 DUSKLICK_WEB_VERSION)
set(DUSKLICK_WEB_FILES "'./'")
foreach(name IN LISTS FILES)
    string(APPEND DUSKLICK_WEB_FILES ", '${name}'")
endforeach()
configure_file("${TEMPLATE}" "${PAGE}/sw.js" @ONLY)
