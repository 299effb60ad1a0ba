// Home of the platform library.
