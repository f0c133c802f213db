#pragma once
#include <cstdint>

// The weapon ids of the weapon data records (WDAT), and the bit each takes
// in the masks that name weapons loaded, chosen or fired (bit id - 1).
namespace WeaponId {

constexpr uint8_t kAim9m = 1;
constexpr uint8_t kAim9j = 2;
constexpr uint8_t kAgm65 = 3;
constexpr uint8_t kRocketPod = 4;
constexpr uint8_t kMk20 = 5;
constexpr uint8_t kMk82 = 6;
constexpr uint8_t kDurandal = 7;
constexpr uint8_t kGbu15 = 8;
constexpr uint8_t kAim120 = 9;
constexpr uint8_t kGun = 12;

// The mask bit of weapon `id`; 0 for an id no mask holds (0, above 16).
constexpr uint16_t maskOf(int id)
{
    return id >= 1 && id <= 16 ? static_cast<uint16_t>(1u << (id - 1)) : uint16_t{0};
}

constexpr uint16_t kGunMask = maskOf(kGun);  // 0x800

} // namespace WeaponId
