// Group/Create and Group/Dissolve.
