// Forward declarations of the engine's asset and widget types that game state refers to.
#pragma once

#include <memory>
#include <string>

namespace vel {

class GameObject;
class AudioSource;
class Texture;
class Text;
class Image;
struct Sprite;

using SpritePtr = std::shared_ptr<vel::Sprite>;
// Fonts are Fontconfig family names, as the text widgets take them.
using FontName = std::string;
using TexturePtr = std::shared_ptr<vel::Texture>;

}  // namespace vel
