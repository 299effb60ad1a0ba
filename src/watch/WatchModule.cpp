// Home of the watch subsystem's library.
