return { number = 1 }
