// Home of the turn subsystem's library.
