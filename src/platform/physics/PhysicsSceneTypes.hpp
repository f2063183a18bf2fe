// Scene-file readers for the physics components.
#pragma once

namespace vel {

// Registers "BoxCollider", "SphereCollider", "CapsuleCollider" and "Rigidbody" with
// ComponentTypes (safe to call more than once).
//   every collider: center [x, y, z], isTrigger, friction, bounciness
//   BoxCollider: size [x, y, z]; SphereCollider: radius; CapsuleCollider: radius,
//   height, direction ("x", "y", "z" or 0..2)
//   Rigidbody: mass, isKinematic, useGravity, interpolation, drag, angularDrag,
//              freeze: ["positionX", ..., "rotationZ", "position", "rotation", "all"]
void RegisterPhysicsSceneTypes();

}  // namespace vel
