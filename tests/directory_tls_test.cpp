// Native only: Wine's Schannel validates no certificate.
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "support/directory_fixture.h"

using namespace support;

namespace {

template <typename T>
std::unique_ptr<T, void (*)(T *)> own(T *object, void (*release)(T *)) {
    return {object, release};
}

TEST_F(DirectoryClient, RefusesACertificateThatNobodyVouchesFor) {
    // Self-signed, and otherwise in order: current, and made out to the host that is asked for.
    const auto key = own(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const auto certificate = own(X509_new(), X509_free);
    X509_NAME *const name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key.get());
    ASSERT_GT(X509_sign(certificate.get(), key.get(), EVP_sha256()), 0);

    const auto context = own(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    ASSERT_EQ(SSL_CTX_use_certificate(context.get(), certificate.get()), 1);
    ASSERT_EQ(SSL_CTX_use_PrivateKey(context.get(), key.get()), 1);
    const auto tls = own(SSL_new(context.get()), SSL_free);

    manager.setUrl("https://localhost:" + directory.port() + "/");
    manager.startRequest();
    Socket client = directory.accept();
    SSL_set_fd(tls.get(), static_cast<int>(client.handle()));
    EXPECT_NE(SSL_accept(tls.get()), 1);
    EXPECT_EQ(ERR_GET_REASON(ERR_get_error()), SSL_R_TLSV1_ALERT_UNKNOWN_CA);
    client.close();
    EXPECT_EQ(result(), 0U);
}

}  // namespace
