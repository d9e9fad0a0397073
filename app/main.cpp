// Entry point: start-up and shutdown order. Filled in as the stage and scenes land.
int main() { return 0; }
