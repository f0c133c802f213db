#pragma once
#include "engine/Message.h"

// A message posted on the event bus. The bus deletes messages through this
// class, and routes them (and subscribers tell them apart) by their dynamic
// type, so the destructor is its one virtual operation. Pointers
// held by messages never own what they point to.
class EventMessage : public Message {
public:
    EventMessage() = default;
    virtual ~EventMessage();
};
