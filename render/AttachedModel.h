#pragma once

class HXEntity;

// A model drawn with an aircraft, such as a store on a hardpoint: the model
// (may be null, then nothing is drawn) and where it sits in the aircraft's
// frame.
struct AttachedModel {
    HXEntity* entity = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
