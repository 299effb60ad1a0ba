// Home of the chat subsystem's library.
