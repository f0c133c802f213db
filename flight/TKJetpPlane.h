#pragma once
#include "flight/TKPlane.h"
#include "formats/AirDensityTable.h"

#include <array>
#include <string>
#include <vector>

class HXEntity;

// The metric flight model every plane of the game flies with: a rigid body
// under thrust, lift, side force, drag and gravity, stepped once per frame,
// its attitude held as an orientation matrix and read back as pitch, yaw and
// roll. Coefficients come from the plane's entity on the first tick.
class TKJetpPlane : public TKPlane {
public:
    // The defaults until the entity's values are read.
    static constexpr float kDefaultMilitaryFraction = 0.7f;
    static constexpr float kDefaultLapseFraction = 1.0f;
    static constexpr float kDefaultThrustCeiling = 23100.0f;
    // Below this error, in degrees, the control law commands no rate.
    static constexpr float kDeadBand = 0.21875f;

    // massKg: the entity's mass; fuelCapacityKg: its flight-model record's
    // fuel capacity; thrustMaxN: its maximum thrust.
    TKJetpPlane(HXArea* area, float massKg, float fuelCapacityKg, float thrustMaxN, const Vector3& start);
    ~TKJetpPlane() override;

    void integrateMotion() override;
    void computeAccelerations() override;
    void integrateVelocity() override;
    void sumForces() override;
    void updateAtmosphere() override;
    void updateGroundState() override;
    void computeAerodynamics() override;
    void computeDrag() override;
    void computeWeight() override;
    void computeThrust() override;
    void applyControls() override;
    void publishState() override;
    void worldToBodyVelocity() override;
    void onWreck(const PlaneWreckEvent& event) override;
    void simulate() override;
    float rateLimit() const override;
    float pullLimit() const override;

    // Copies the coefficients from the mission part's entity (once), reads
    // the air-density table and prints what it took.
    void loadFromEntity();
    // Health of the named damage system (or of either of two), 0..1: the
    // current points over the full points of every matching system of the
    // entity's damage diagram; 1 when none matches.
    float partHealth(const std::string& name, const std::string& second = {}) const;
    // mass_kg = fuel + empty mass + the stores on the hardpoints.
    void updateMass();
    // The kinematic step: the plane follows the velocity and attitude it
    // was given instead of the flight model.
    void kinematicStep(float dt);

    // How many stick units make a full command: the window's height and
    // width over 2.5 (150 and 200 without a usable window).
    struct StickScale {
        float y = 150.0f;
        float x = 200.0f;
    };
    static StickScale stickScale(int windowWidth, int windowHeight);

    uint8_t loaded = 0;
    uint8_t stallEnabled = 1;
    AirDensityTable airDensity;
    float mass_kg = 0.0f;
    float empty_mass_kg = 0.0f;
    float thrust_max_n = 0.0f;
    float military_thrust_fraction = kDefaultMilitaryFraction;
    float thrust_lapse_fraction = kDefaultLapseFraction;
    float thrust_ceiling_m = kDefaultThrustCeiling;
    float stability_gain = 0.0f;
    float parasite_drag = 1.0f;
    float fuel_capacity_kg = 0.0f;
    float fuel_flow = 0.0f;
    float airbrake_drag = 0.0f;
    float gear_drag = 0.0f;
    float rolling_friction = 0.0f;
    float brake_friction = 0.0f;
    float rate_limit_dps = 0.0f;
    float max_turn_rate_dps = 0.0f;
    float stall_alpha_deg = 0.0f;
    float wing_incidence_deg = 0.0f;
    float flap_lift_increment_deg = 0.0f;
    float pitch_rate_limit_dps = 0.0f;
    float full_roll_speed = 0.0f;
    float induced_drag_k = 0.0f;
    float lift_gain = 0.0f;
    float pitch_stick_gain = 0.0f;
    float yaw_authority = 0.0f;
    float pitch_load_gain = 0.0f;
    float engineHealth = 1.0f;
    float fuelHealth = 1.0f;
    float wingHealth = 1.0f;
    float elevatorHealth = 1.0f;
    float rudderHealth = 1.0f;
    float aileronHealth = 1.0f;
    float fuel = 0.0f;
    float alpha = 0.0f;
    float beta = 0.0f;
    float clampedAlpha = 0.0f;
    float dynamicPressure = 0.0f;
    Vector3 sideForce;
    uint8_t orientationValid = 0;
    Vector3 attitudeCopy;  // pitch, yaw, roll
    uint8_t positionCopyValid = 0;
    Vector3 positionCopy;

private:
    // The entity the coefficients and the damage diagram come from, if any.
    const HXEntity* entity() const;
    // Only the player's plane stalls.
    bool flownByPlayer() const;
    // The timer's frame time, 0 without a timer (the steps that move the
    // plane then move nothing).
    static float timerDelta();
    // The frame time with the 1/30 s default.
    static float tickDelta();
    void burnFuel(float dt);
    void moveGear();

    // A system of the damage diagram that a tick's health reads: where its
    // current points stand in damageState, and its full points.
    struct HealthSource {
        std::string section;
        std::string system;
        uint16_t full = 0;
    };
    using HealthSources = std::vector<HealthSource>;
    // The systems each of the six healths reads, found by name once per
    // entity (the diagram is read-only once loaded) instead of by comparing
    // every system's name with every health's on every tick.
    void findHealthSources();
    float health(const HealthSources& sources) const;
    const HXEntity* healthEntity_ = nullptr;
    bool healthSourcesFound_ = false;
    std::array<HealthSources, 6> healthSources_;
};
