/*
 * Defines the message base's virtual destructor out of line, here alone.
 */
#include "engine/EventMessage.h"

EventMessage::~EventMessage() = default;
