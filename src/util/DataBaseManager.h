// The saved-string cipher: texts encrypted under a key text of the caller's choosing, as Base64.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"

class DataBaseManager : public platform::Component {
public:
    // The component placed in the scene, set when it starts.
    static inline std::weak_ptr<DataBaseManager> instance;

    void Start() override;

    // Base64 of the two-key triple DES (ECB, PKCS #7) encryption of `str` under MD5(`key`).
    // Raises only when the platform's cipher fails.
    static std::string EncryptString(const std::string& str, const std::string& key);
    // The plaintext, or "" on any failure (after logging the error line).
    static std::string DecryptString(const std::string& str, const std::string& key);
};
