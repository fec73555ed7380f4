#pragma once

#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"
#include "kvoCollide/Color.h"

#include <string>

namespace kvoCollide {

// How the surface of a drawn shape looks: an image file put on it and its diffuse colour.
class RenderMaterial : public kvo::Referenced {
public:
    // How the image meets the diffuse colour.
    enum TextureMode {
        // The image's colours times the diffuse colour.
        MODULATE = 0,
        // The image's colours alone.
        REPLACE = 1,
    };

    RenderMaterial() = default;

    // An empty path: no image. The file is read when the shape is drawn.
    void setTexturePath(const std::string& path, TextureMode mode = MODULATE)
    {
        m_texturePath = path;
        m_textureMode = mode;
    }
    const std::string& getTexturePath() const { return m_texturePath; }
    TextureMode getTextureMode() const { return m_textureMode; }

    const Color& getDiffuseColor() const { return m_diffuse; }
    void setDiffuseColor(const Color& color) { m_diffuse = color; }

private:
    std::string m_texturePath;
    TextureMode m_textureMode = MODULATE;
    Color m_diffuse;
};

using RenderMaterialRef = kvo::ref_ptr<RenderMaterial>;

} // namespace kvoCollide
