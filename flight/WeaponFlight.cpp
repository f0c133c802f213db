/*
 * Reads a released weapon's object kind once and keeps two flags: whether it falls (any bomb) and
 * whether it flies as a ballistic round. makeObject and both inOwnUnits overloads branch on the
 * ballistic flag, so the object built and the units fed to it agree.
 */
#include "flight/WeaponFlight.h"

#include "flight/GunSimulatedObject.h"
#include "flight/TKSimulatedObject.h"
#include "formats/EntityRecords.h"
#include "formats/HXEntity.h"

WeaponFlight WeaponFlight::of(const HXEntity* weapon)
{
    WeaponFlight flight;
    // A null weapon reads as kEntityNone, so both flags stay false and it is flown as a missile.
    const uint32_t kind = weapon ? weapon->kind : kEntityNone;
    flight.falls_ = kind == kEntityBomb;
    flight.ballistic_ = kind == kEntityTracer || (flight.falls_ && weapon->bombDataByte == 0);
    return flight;
}

std::unique_ptr<TKSimulatedObject> WeaponFlight::makeObject() const
{
    if (ballistic_) return std::make_unique<GunSimulatedObject>();
    return std::make_unique<TKSimulatedObject>();
}

Vector3 WeaponFlight::inOwnUnits(const Vector3& perSecond, float ticksPerSecond) const
{
    // A missile takes metres per step, e.g. 300 m/s at 30 ticks per second gives 10; a zero,
    // negative or NaN tick rate leaves the value unscaled.
    if (ballistic_ || !(ticksPerSecond > 0.0f)) return perSecond;
    return perSecond * (1.0f / ticksPerSecond);
}

float WeaponFlight::inOwnUnits(float perSecond, float ticksPerSecond) const
{
    if (ballistic_ || !(ticksPerSecond > 0.0f)) return perSecond;
    return perSecond / ticksPerSecond;
}
