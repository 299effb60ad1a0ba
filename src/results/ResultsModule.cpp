// Home of the results subsystem's library.
