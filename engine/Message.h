#pragma once

// Root of the message classes. It carries nothing; the event bus works with
// its EventMessage subclass.
class Message {};
