/*
 * Builds a short-lived certificate hierarchy in memory with OpenSSL. The constructor makes one
 * P-256 key and a root certificate signed with it; each Issue call then makes a fresh key and a
 * server certificate that the root's key signs. Both go through NewCertificate and AddExtension
 * and differ in issuer name and extensions. The root's private key stays inside State, while
 * certificates and server keys leave as PEM text. After construction the serial counter is the one
 * part of State that changes.
 */
#include "tests/peers/ws_test_authority.h"

#include <atomic>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace peers {
namespace {

constexpr long kValiditySeconds = 24L * 60 * 60;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// Turns a failed OpenSSL result into an exception; the Key and Certificate owners then release
// what was built so far.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test authority: ") + what);
}

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");
  return key;
}

// The context lets computed values work: "hash" is taken from the certificate's own public key,
// and "keyid" from the issuer's subject key identifier. So the public key must be set first, and
// the root needs its identifier before Issue runs.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  Check(extension != nullptr, "extension");
  // X509_add_ext stores a copy, so the extension made here must still be freed; -1 appends it.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

Certificate NewCertificate(EVP_PKEY* subjectKey, const std::string& commonName, long serial) {
  Certificate certificate(X509_new());
  Check(certificate != nullptr, "certificate");
  // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
  // Starts a minute in the past, so a peer whose clock is slightly behind does not find the
  // certificate not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds);
  X509_set_pubkey(certificate.get(), subjectKey);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  return certificate;
}

std::string Pem(X509* certificate) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, certificate);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The bytes belong to the BIO, so they are copied before it is freed.
  std::string pem(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return pem;
}

std::string Pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return pem;
}

}  // namespace

struct WsTestAuthority::State {
  Key key;
  Certificate root;
  std::string rootPem;
  // The root takes serial 1. Issue is const and may run on several threads, so the counter is
  // atomic and no two certificates share a serial.
  std::atomic<long> nextSerial{2};
};

WsTestAuthority::WsTestAuthority() : state_(std::make_unique<State>()) {
  state_->key = NewKey();
  state_->root = NewCertificate(state_->key.get(), "Loopback Test Root", 1);
  X509* root = state_->root.get();
  // Issuer and subject are the same name, which makes the root self-issued.
  X509_set_issuer_name(root, X509_get_subject_name(root));
  AddExtension(root, root, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(root, root, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(root, root, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers the names, the key and the extensions; a later
  // change would invalidate it.
  Check(X509_sign(root, state_->key.get(), EVP_sha256()) > 0, "root signature");
  state_->rootPem = Pem(root);
}

WsTestAuthority::~WsTestAuthority() = default;

const std::string& WsTestAuthority::certificatePem() const {
  return state_->rootPem;
}

TlsIdentity WsTestAuthority::Issue(const std::vector<std::string>& subjectAltNames) const {
  Key key = NewKey();
  Certificate certificate = NewCertificate(key.get(), "loopback server", state_->nextSerial++);
  X509* root = state_->root.get();
  X509_set_issuer_name(certificate.get(), X509_get_subject_name(root));
  std::string names;
  for (const std::string& name : subjectAltNames) names += (names.empty() ? "" : ",") + name;
  AddExtension(certificate.get(), root, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(certificate.get(), root, NID_key_usage, "critical,digitalSignature");
  AddExtension(certificate.get(), root, NID_ext_key_usage, "serverAuth");
  AddExtension(certificate.get(), root, NID_authority_key_identifier, "keyid");
  if (!names.empty()) AddExtension(certificate.get(), root, NID_subject_alt_name, names);
  Check(X509_sign(certificate.get(), state_->key.get(), EVP_sha256()) > 0, "server signature");
  return {Pem(certificate.get()), Pem(key.get())};
}

}  // namespace peers
