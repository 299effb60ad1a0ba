// Home of the shell subsystem's library.
