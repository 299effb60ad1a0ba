// Home of the connection subsystem's library.
