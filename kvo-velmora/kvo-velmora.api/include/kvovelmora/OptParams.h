#pragma once

#include <optional>
#include <string>

namespace kvovelmora {

// The optional settings of a load: which model declaration of the file to load (none: the
// last), and the namespace of name-based uuids (none: random uuids). The setters leave the
// parameters they are called on unchanged and return a changed copy.
class OptParams {
public:
    const std::optional<std::string>& model_name() const { return m_modelName; }
    const std::optional<std::string>& uuidv5_namespace_id() const { return m_uuidv5NamespaceId; }

    OptParams with_model_name(std::string modelName) const;
    // A text that is not a uuid is logged as an error and ignored: the copy is unchanged.
    OptParams with_uuidv5(std::string uuidv5NamespaceId) const;

private:
    std::optional<std::string> m_modelName;
    std::optional<std::string> m_uuidv5NamespaceId;
};

} // namespace kvovelmora
