// Home of the hands subsystem's library.
