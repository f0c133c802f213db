#pragma once
#include "data/Vector3.h"

#include <memory>

class HXEntity;
class TKSimulatedObject;

// How a released weapon flies, read once from its object so that the aim,
// the predictor's copy and the store that leaves all fly alike. Tracers and
// unguided bombs (a bomb record whose guidance byte is 0) are ballistic
// rounds (GunSimulatedObject, velocity in metres per second); every other
// object, guided bombs among them, is flown as a missile (TKSimulatedObject,
// metres per step, which steers a guided bomb down onto its target). The
// weapon id does not decide it: a weapon may carry the id of a missile on
// the object of a bomb, and the object is what flies.
class WeaponFlight {
public:
    static WeaponFlight of(const HXEntity* weapon);

    // A ballistic round (tracers and unguided bombs).
    bool ballistic() const { return ballistic_; }
    // A store that falls (every bomb, guided or not): it leaves along the
    // aircraft's motion, not thrown at the target.
    bool falls() const { return falls_; }

    // A new object of the class that flies this weapon, in its launch state.
    std::unique_ptr<TKSimulatedObject> makeObject() const;
    // A velocity, or a speed, in metres per second in the units of that
    // class.
    Vector3 inOwnUnits(const Vector3& perSecond, float ticksPerSecond) const;
    float inOwnUnits(float perSecond, float ticksPerSecond) const;

private:
    bool ballistic_ = false;
    bool falls_ = false;
};
