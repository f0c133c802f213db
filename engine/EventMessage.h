#pragma once
#include "engine/Message.h"

// A message posted on the event bus. The bus deletes messages through this
// class, and routes them (and subscribers tell them apart) by their dynamic
// type and by the object they are addressed to. Pointers held by messages
// never own what they point to.
class EventMessage : public Message {
public:
    EventMessage() = default;
    virtual ~EventMessage();
    // The one object the message is meant for, null when it is for
    // whoever listens. A subscription made for one object is given only
    // the messages addressed to it and those addressed to nobody.
    virtual const void* recipient() const { return nullptr; }
};
