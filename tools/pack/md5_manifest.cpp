/*
 * Hashes the files of one or two content folders and writes the result as one protobuf message.
 * WriteMd5Manifest sends each root through ListFiles, which hashes the regular files with FileMd5
 * and adds them to a shared message; the output is opened only after every walk has succeeded. An
 * empty text means success in the two listing functions but failure in FileMd5.
 */
#include "tools/pack/md5_manifest.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>

#include "content_update/proto/md5.pb.h"
#include "platform/catalog/catalog.h"

namespace pack {

std::string FileMd5(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};
  std::array<char, 64 * 1024> buffer;
  // The last read usually comes up short and ends the loop, yet gcount still tells how many bytes
  // arrived, so they are hashed first. An empty file adds nothing and gets the digest of zero
  // bytes.
  while (in) {
    in.read(buffer.data(), buffer.size());
    if (in.gcount() > 0 && EVP_DigestUpdate(context.get(), buffer.data(), in.gcount()) != 1) {
      return {};
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3A gives '3' and then 'a'.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

namespace {

// Adds every file under root/aa but `skip` to the manifest, keyed by its path relative to root.
std::string ListFiles(const std::filesystem::path& root, const std::filesystem::path& skip,
                      cproto::MD5Message& manifest) {
  const std::filesystem::path folder = root / catalog::Catalog::kContentFolder;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    // Paths are compared by their text, not by file identity. This works because the caller builds
    // skip from the same root and folder as the walk; an empty skip matches nothing.
    if (!item.is_regular_file() || item.path() == skip) continue;
    const std::string md5 = FileMd5(item.path());
    if (md5.empty()) return "cannot read " + item.path().string();
    const std::uintmax_t size = item.file_size();
    if (size > UINT32_MAX) return item.path().string() + " is 4 GiB or more";
    // Both roots share one key space, so a relative path met again under the second root
    // overwrites the entry from the first.
    cproto::MD5Struct& entry =
        (*manifest.mutable_md5())[item.path().lexically_relative(root).generic_string()];
    entry.set_md5(md5);
    entry.set_sizeb(static_cast<std::uint32_t>(size));
  }
  return {};
}

}  // namespace

std::string WriteMd5Manifest(const std::filesystem::path& root,
                             const std::filesystem::path& leftOutRoot) {
  const std::filesystem::path target = root / catalog::Catalog::kContentFolder / kManifestFile;
  cproto::MD5Message manifest;
  if (std::string error = ListFiles(root, target, manifest); !error.empty()) return error;
  if (!leftOutRoot.empty()) {
    if (std::string error = ListFiles(leftOutRoot, {}, manifest); !error.empty()) return error;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot write " + target.string();
  {
    // The inner scope matters: its end destroys coded and then stream, which pass their buffered
    // bytes on to out before it is closed and its state is checked.
    google::protobuf::io::OstreamOutputStream stream(&out);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    if (!manifest.SerializeToCodedStream(&coded)) return "cannot encode the manifest";
  }
  out.close();
  return out ? std::string() : "cannot write " + target.string();
}

}  // namespace pack
