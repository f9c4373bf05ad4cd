#pragma once

#include <filesystem>
#include <string>

namespace pack {

// The MD5 text of a file's bytes: 32 lower-case hexadecimal digits; empty when it cannot be read.
std::string FileMd5(const std::filesystem::path& file);

// Writes root/aa/md5.bytes (a cproto.MD5Message) listing every other file under root/aa by its
// path relative to root ("aa/catalog.json"), with its MD5 text and size, and, when given, every
// file under leftOutRoot/aa by its path relative to leftOutRoot. Serialised with sorted map
// entries, so the same files give the same bytes. Returns an error text, empty on success.
std::string WriteMd5Manifest(const std::filesystem::path& root,
                             const std::filesystem::path& leftOutRoot = {});

constexpr const char* kManifestFile = "md5.bytes";

}  // namespace pack
